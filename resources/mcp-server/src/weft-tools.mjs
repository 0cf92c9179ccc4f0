// Browser-weft tools: site maps and flows that let agents work a website
// from a recorded map instead of browsing by hand.
import { join } from 'node:path';
import { z } from 'zod';
import { hints } from './tool-hints.mjs';
import { registerAll } from './browser-tools.mjs';
import { organizationFolder } from './org-folder.mjs';
import { errorResult, guarded, jsonResult } from './tool-results.mjs';
import { flowPath, listJson, readJsonFile, sitePath, weftFolder, writeFlow, writeSiteMap } from './weft-files.mjs';

function parseObject(text, what) {
  let value;
  try {
    value = JSON.parse(text);
  } catch (error) {
    throw new Error(`${what} is not valid JSON: ${error.message}`);
  }
  return value;
}

export function registerWeftTools(server, identity, names, orgPath = () => organizationFolder()) {
  const tools = {
    weft_list_sites: {
      annotations: hints.read,
      description: 'List the sites that have a recorded site map, with their flows (id, status, routine).',
      inputSchema: {},
      handler: () =>
        guarded(async () => {
          const folder = weftFolder(orgPath());
          const flows = listJson(join(folder, 'flows')).map((name) => readJsonFile(join(folder, 'flows', name))).filter(Boolean);
          const sites = listJson(join(folder, 'sites')).map((name) => {
            const site = readJsonFile(join(folder, 'sites', name)) || {};
            return {
              domain: site.domain ?? name.slice(0, -5),
              displayName: site.display_name,
              lastUpdated: site.last_updated,
              flows: flows.filter((flow) => flow.site === site.domain).map((flow) => ({ id: flow.id, status: flow.status, routineId: flow.routine_id })),
            };
          });
          return jsonResult({ sites });
        }),
    },
    weft_read_site: {
      annotations: hints.read,
      description: 'Read the site map of a domain (pages, their selectors, rate limits, selector history).',
      inputSchema: { domain: z.string().describe('The site domain, e.g. www.instagram.com') },
      handler: ({ domain }) =>
        guarded(async () => {
          const site = readJsonFile(sitePath(orgPath(), domain));
          return site ? jsonResult(site) : errorResult(`No site map for ${domain}`);
        }),
    },
    weft_save_site: {
      annotations: hints.replace,
      description:
        'Save a site map (JSON text, snake_case keys: schema_version, domain, display_name?, logo_url?, last_updated, updated_by?, rate_limits {min_delay_ms, max_delay_ms, max_requests_per_minute, cooldown_after_error_ms}, pages {key: {url_pattern?, description?, ready_selector?, selectors {name: css}}}, selector_history [{old_selector, new_selector, reason?, healed_at, healed_by?}]).',
      inputSchema: { siteMapJSON: z.string() },
      handler: ({ siteMapJSON }) =>
        guarded(async () => {
          const site = parseObject(siteMapJSON, 'siteMapJSON');
          if (site && typeof site === 'object' && site.updated_by === undefined && identity.agentId) site.updated_by = identity.agentId;
          return jsonResult({ saved: writeSiteMap(orgPath(), site) });
        }),
    },
    weft_read_flow: {
      annotations: hints.read,
      description: 'Read a flow by id (its funnels and steps).',
      inputSchema: { id: z.string() },
      handler: ({ id }) =>
        guarded(async () => {
          const flow = readJsonFile(flowPath(orgPath(), id));
          return flow ? jsonResult(flow) : errorResult(`No flow ${id}`);
        }),
    },
    weft_save_flow: {
      annotations: hints.replace,
      description:
        'Save a flow (JSON text, snake_case keys: schema_version, id, routine_id, site, status ("draft", "validated", "active"...), last_updated, created_by?, run_count, funnels [{id, name, description?, repeatable?, steps [{id, action}]}]).',
      inputSchema: { flowJSON: z.string() },
      handler: ({ flowJSON }) =>
        guarded(async () => {
          const flow = parseObject(flowJSON, 'flowJSON');
          if (flow && typeof flow === 'object' && flow.created_by === undefined && identity.agentId) flow.created_by = identity.agentId;
          return jsonResult({ saved: writeFlow(orgPath(), flow) });
        }),
    },
  };
  registerAll(server, tools, names);
}
