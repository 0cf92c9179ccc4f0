// Memory tools: the twelve operations of Velmo's memory graph, carried by the
// bridge command "memory". Writes are validated against the ontology and
// recorded; a result other than "ok" comes back as a tool error.
import { z } from 'zod';
import { hints } from './tool-hints.mjs';
import { registerAll } from './browser-tools.mjs';
import { errorResult, guarded, textResult } from './tool-results.mjs';

export function memoryReply(reply) {
  if (!reply.success) return errorResult(reply.error || 'The memory command failed.');
  const result = reply.data && reply.data.type === 'memory_result' ? reply.data.data : null;
  if (!result) return errorResult('The Velmo app answered without a memory result.');
  if (result.status !== 'ok') return errorResult(`${result.status}: ${result.payload}`);
  return textResult(result.payload);
}

const attributes = z
  .string()
  .describe('JSON text of an object of attribute values, e.g. "{\\"name\\":\\"Ada\\"}"; "" for none');

export function registerMemoryTools(server, bridge, names) {
  const run = (op, params) =>
    guarded(async () => memoryReply(await bridge.send('memory', params === undefined ? { op } : { op, params })));
  const defined = (object) => Object.fromEntries(Object.entries(object).filter(([, value]) => value !== undefined));

  const tools = {
    memory_register_entity: {
      annotations: hints.add,
      description:
        'Create an entity in the shared memory graph. typeName must be a type of the effective ontology (see memory_get_effective_ontology); attributes are checked against it. Returns the new entity id and the write transaction id.',
      inputSchema: {
        typeName: z.string(),
        attributesJSON: attributes,
        labels: z.array(z.string()).optional().describe('Free labels for finding the entity later'),
        bodyPath: z.string().optional().describe('Project-relative path of a Markdown body file'),
      },
      handler: (args) => run('register_entity', defined({ ...args, attributesJSON: args.attributesJSON })),
    },
    memory_update_entity: {
      annotations: hints.replace,
      description: 'Merge attribute values into an existing entity (keys not given stay as they are).',
      inputSchema: { id: z.string(), attributesJSON: attributes },
      handler: (args) => run('update_entity', args),
    },
    memory_delete_entity: {
      annotations: hints.replace,
      description: 'Delete an entity and its relations from the memory graph (kept in the audit trail).',
      inputSchema: { id: z.string(), note: z.string().optional().describe('Why it is deleted') },
      handler: (args) => run('delete_entity', defined(args)),
    },
    memory_register_relation: {
      annotations: hints.add,
      description: 'Link two entities with a relation type of the ontology, optionally weighted.',
      inputSchema: {
        typeName: z.string(),
        sourceId: z.string(),
        targetId: z.string(),
        weight: z.number().optional(),
        attributesJSON: attributes.optional(),
      },
      handler: (args) => run('register_relation', defined(args)),
    },
    memory_query_graph: {
      annotations: hints.read,
      description: 'List entities of the memory graph, most recently updated first, optionally of one type and carrying all given labels.',
      inputSchema: {
        typeName: z.string().optional(),
        labels: z.array(z.string()).optional(),
        limit: z.number().int().optional().describe('The most entities to return; the type and label filters apply first, then the newest that match are returned'),
      },
      handler: (args) => run('query_graph', defined(args)),
    },
    memory_get_entity: {
      annotations: hints.read,
      description: 'Read one entity by id.',
      inputSchema: { id: z.string() },
      handler: (args) => run('get_entity', args),
    },
    memory_get_relations: {
      annotations: hints.read,
      description: 'List the relations of an entity: "outgoing", "incoming", or both when direction is omitted.',
      inputSchema: { entityId: z.string(), direction: z.enum(['outgoing', 'incoming', 'both']).optional() },
      handler: (args) => run('get_relations', defined(args)),
    },
    memory_audit_entity: {
      annotations: hints.read,
      description: 'List the write transactions that touched an entity, newest first.',
      inputSchema: { id: z.string() },
      handler: (args) => run('audit_entity', args),
    },
    memory_get_effective_ontology: {
      annotations: hints.read,
      description: 'Read the effective ontology: every entity and relation type you may write, with their attributes.',
      inputSchema: {},
      handler: () => run('get_effective_ontology'),
    },
    memory_get_meta_ontology: {
      annotations: hints.read,
      description: 'Read the rules that new type definitions must follow (name patterns, limits, primitives).',
      inputSchema: {},
      handler: () => run('get_meta_ontology'),
    },
    memory_register_entity_type: {
      annotations: hints.add,
      description: 'Add an entity type to the organization ontology. definitionJSON is one entity-type definition document.',
      inputSchema: { definitionJSON: z.string() },
      handler: (args) => run('register_entity_type', args),
    },
    memory_register_relation_type: {
      annotations: hints.add,
      description: 'Add a relation type to the organization ontology. definitionJSON is one relation-type definition document.',
      inputSchema: { definitionJSON: z.string() },
      handler: (args) => run('register_relation_type', args),
    },
  };
  registerAll(server, tools, names);
}
