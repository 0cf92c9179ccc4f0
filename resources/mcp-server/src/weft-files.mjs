// Browser-weft knowledge: <org>/coordination/knowledge/browser-weft/sites/<domain>.json
// (site maps) and flows/<id>.json (replayable flows), snake_case JSON.
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { sortedJson, writeFileAtomic } from './org-folder.mjs';

export class WeftFileError extends Error {}

export function weftFolder(orgPath) {
  return join(orgPath, 'coordination', 'knowledge', 'browser-weft');
}

// A domain or flow id as a file name: lower-case letters, digits, dots,
// hyphens and underscores only, no leading dot, no "..". Anything else is refused.
export function safeFileStem(text, what) {
  const stem = String(text).trim().toLowerCase();
  if (!/^[a-z0-9][a-z0-9._-]{0,199}$/.test(stem) || stem.includes('..')) {
    throw new WeftFileError(`${what} "${text}" cannot be used as a file name (letters, digits, ".", "-", "_" only)`);
  }
  return stem;
}

// A site's domain from a domain or an address: "https://www.Example.com/x" -> "www.example.com".
export function siteDomain(text) {
  let host = String(text).trim();
  if (/^[a-z][a-z0-9+.-]*:\/\//i.test(host)) {
    try {
      host = new URL(host).hostname;
    } catch {
      throw new WeftFileError(`"${text}" is not a valid site address`);
    }
  }
  return safeFileStem(host.replace(/\.$/, ''), 'domain');
}

const isText = (value) => typeof value === 'string';
const isInteger = (value) => typeof value === 'number' && Number.isInteger(value);
const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const optional = (check) => (value) => value === undefined || value === null || check(value);

function expect(object, shape, where) {
  if (!isObject(object)) throw new WeftFileError(`${where} must be an object`);
  for (const [key, check] of Object.entries(shape)) {
    if (!check(object[key])) throw new WeftFileError(`${where}: "${key}" is missing or has the wrong type`);
  }
}

export function checkSiteMap(site) {
  expect(site, {
    schema_version: isText, domain: isText, display_name: optional(isText), logo_url: optional(isText),
    last_updated: isText, updated_by: optional(isText), rate_limits: isObject, pages: isObject,
    selector_history: Array.isArray,
  }, 'site map');
  expect(site.rate_limits, {
    min_delay_ms: isInteger, max_delay_ms: isInteger, max_requests_per_minute: isInteger, cooldown_after_error_ms: isInteger,
  }, 'rate_limits');
  for (const [key, page] of Object.entries(site.pages)) {
    expect(page, { url_pattern: optional(isText), description: optional(isText), ready_selector: optional(isText), selectors: isObject }, `pages.${key}`);
    for (const [name, selector] of Object.entries(page.selectors)) {
      if (!isText(selector)) throw new WeftFileError(`pages.${key}.selectors.${name} must be a string`);
    }
  }
  site.selector_history.forEach((entry, index) =>
    expect(entry, { old_selector: isText, new_selector: isText, reason: optional(isText), healed_at: isText, healed_by: optional(isText) }, `selector_history[${index}]`));
}

export function checkFlow(flow) {
  expect(flow, {
    schema_version: isText, id: isText, routine_id: isText, site: isText, status: isText, last_updated: isText,
    created_by: optional(isText), run_count: isInteger, funnels: Array.isArray,
  }, 'flow');
  flow.funnels.forEach((funnel, index) => {
    expect(funnel, { id: isText, name: isText, description: optional(isText), repeatable: optional((v) => typeof v === 'boolean'), steps: Array.isArray }, `funnels[${index}]`);
    funnel.steps.forEach((step, stepIndex) => expect(step, { id: isText, action: isText }, `funnels[${index}].steps[${stepIndex}]`));
  });
}

export function sitePath(orgPath, domain) {
  return join(weftFolder(orgPath), 'sites', `${siteDomain(domain)}.json`);
}

export function flowPath(orgPath, id) {
  return join(weftFolder(orgPath), 'flows', `${safeFileStem(id, 'flow id')}.json`);
}

export function readJsonFile(path) {
  try {
    return JSON.parse(readFileSync(path, 'utf8'));
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw new WeftFileError(`${path}: ${error.message}`);
  }
}

export function writeSiteMap(orgPath, site) {
  checkSiteMap(site);
  const path = sitePath(orgPath, site.domain);
  writeFileAtomic(path, sortedJson(site));
  return path;
}

export function writeFlow(orgPath, flow) {
  checkFlow(flow);
  const path = flowPath(orgPath, flow.id);
  writeFileAtomic(path, sortedJson(flow));
  return path;
}

export function listJson(folder) {
  try {
    return readdirSync(folder).filter((name) => name.endsWith('.json')).sort();
  } catch {
    return [];
  }
}
