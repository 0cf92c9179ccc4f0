// Where the organization lives: <project>/.velmo/organization, else the
// legacy velmo-org, else the project folder (the agent runs in the project).
import { existsSync, mkdirSync, renameSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { dirname, join } from 'node:path';

export function organizationFolder(env = process.env, cwd = process.cwd()) {
  if (env.VELMO_ORG_PATH) return env.VELMO_ORG_PATH;
  for (const candidate of [join(cwd, '.velmo', 'organization'), join(cwd, 'velmo-org')]) {
    try {
      if (statSync(candidate).isDirectory()) return candidate;
    } catch {
      // not there
    }
  }
  return cwd;
}

// Writes beside the target and renames over it, so readers never see half a file.
export function writeFileAtomic(path, text) {
  mkdirSync(dirname(path), { recursive: true });
  const staging = join(dirname(path), `.${randomUUID()}.tmp`);
  try {
    writeFileSync(staging, text, { encoding: 'utf8', mode: 0o644 });
    renameSync(staging, path);
  } catch (error) {
    rmSync(staging, { force: true });
    throw error;
  }
}

export function fileExists(path) {
  return existsSync(path);
}

// Pretty-printed JSON with every object's keys in ascending order.
export function sortedJson(value) {
  const sort = (item) => {
    if (Array.isArray(item)) return item.map(sort);
    if (item && typeof item === 'object') {
      return Object.fromEntries(
        Object.keys(item)
          .sort()
          .filter((key) => item[key] !== undefined && item[key] !== null)
          .map((key) => [key, sort(item[key])]),
      );
    }
    return item;
  };
  return JSON.stringify(sort(value), null, 2);
}
