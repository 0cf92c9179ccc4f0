// Tools that Velmo acts on from the agent's output: hand work to other
// agents, run a chain, listen to a meeting. The script only acknowledges;
// the app routes the request. Social ingestion is the agent's own work.
import { z } from 'zod';
import { hints } from './tool-hints.mjs';
import { registerAll } from './browser-tools.mjs';
import { textResult } from './tool-results.mjs';

const target = z.object({
  target: z.string().describe('Agent id (department/slug), agent name or department'),
  context: z.string().describe('The task for that agent, complete and self-contained'),
});
const thread = z.enum(['new', 'existing']).optional().describe('Start a new thread or continue the existing one');

const ack = (text) => textResult(`${text} Velmo takes it from here; results are reported back to this thread.`);
// Fire-and-forget work is handed over and nothing of it comes back here.
const handOff = (text, fireAndForget) =>
  fireAndForget ? textResult(`${text} Fire-and-forget: Velmo starts the work and no result comes back to this thread.`) : ack(text);

export function registerDispatchTools(server, names) {
  const tools = {
    RedirectToAgent: {
      annotations: hints.add,
      description: 'Hand the current request to another agent or department of the organization, with the task text it needs.',
      inputSchema: {
        target: z.string().describe('Agent id (department/slug), agent name or department'),
        context: z.string().describe('The task for that agent'),
        reason: z.string().optional(),
        thread,
        fireAndForget: z.boolean().optional().describe('true when no report back is wanted'),
      },
      handler: ({ target: to, fireAndForget }) => handOff(`Redirected to ${to}.`, fireAndForget),
    },
    RedirectToMultipleAgents: {
      annotations: hints.add,
      description: 'Dispatch tasks to several agents at once; each gets its own thread and reports back.',
      inputSchema: {
        targets: z.array(target),
        reason: z.string().optional(),
        thread,
        fireAndForget: z.boolean().optional(),
      },
      handler: ({ targets, fireAndForget }) => handOff(`Dispatched to ${targets.length} agents.`, fireAndForget),
    },
    ChainAgents: {
      annotations: hints.add,
      description:
        'Run agents as a pipeline: each step is one target with its context, or a parallel group; with passOutput (default true) each step receives the previous output.',
      inputSchema: {
        steps: z.array(
          z.object({
            target: z.string().optional(),
            context: z.string().optional(),
            parallel: z.array(target).optional(),
          }),
        ),
        passOutput: z.boolean().optional(),
        reason: z.string().optional(),
      },
      handler: ({ steps }) => ack(`Started a ${steps.length}-step pipeline.`),
    },
    velmo_meetings_listen: {
      annotations: hints.set,
      description: 'Start listening to the meeting in the room; the transcript reaches this thread as it is spoken.',
      inputSchema: { topic: z.string().optional().describe('What the meeting is about') },
      handler: ({ topic }) => ack(topic ? `Meeting listening requested: ${topic}.` : 'Meeting listening requested.'),
    },
    ingest_user_social: {
      annotations: hints.webAction,
      description:
        "How to bring the user's social-media account (profile and posts) into Velmo's memory: Velmo does not fetch it on its own; you gather it with the browser tools and write it to memory.",
      inputSchema: {
        handle: z.string().describe('The account handle, with or without @'),
        refresh: z.boolean().optional().describe('Refresh an earlier ingestion'),
      },
      handler: ({ handle }) => {
        const name = handle.replace(/^@+|@+$/g, '');
        return textResult(
          `Velmo does not ingest @${name} by itself and nothing will come back from this call. ` +
            `Open the profile with browser_navigate, read it with browser_extract (type "profile_data") and its posts with browser_extract, ` +
            'then record what you found with memory_register_entity and memory_register_relation.',
        );
      },
    },
  };
  registerAll(server, tools, names);
}
