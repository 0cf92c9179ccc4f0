// Calendar tools over the organization's day files. Agents propose events;
// only the user confirms them.
import { randomUUID } from 'node:crypto';
import { z } from 'zod';
import { hints } from './tool-hints.mjs';
import { registerAll } from './browser-tools.mjs';
import {
  CalendarFileError, dayFilePath, dayKey, findEvent, formatDateTime, listEvents, parseDateTime, readDayFile,
  saveEvent, withCalendarLock, writeDayFile,
} from './calendar-files.mjs';
import { organizationFolder } from './org-folder.mjs';
import { errorResult, guarded, jsonResult } from './tool-results.mjs';

const DAY = /^\d{4}-\d{2}-\d{2}$/;

const eventFields = {
  title: z.string().describe('Short title of the event'),
  start: z.string().describe('Start, ISO 8601 with time zone, e.g. 2025-03-14T09:00:00+01:00'),
  end: z.string().describe('End, ISO 8601 with time zone'),
  participants: z.array(z.string()).optional(),
  topic: z.string().optional(),
  outcome: z.string().optional(),
  department: z.string().optional(),
  project: z.string().optional(),
  tags: z.array(z.string()).optional(),
  notes: z.string().optional(),
};

function minutesBetween(start, end) {
  return Math.round((end.getTime() - start.getTime()) / 60000);
}

function checkedTimes(startText, endText) {
  const start = parseDateTime(startText, 'start');
  const end = parseDateTime(endText, 'end');
  if (end < start) throw new CalendarFileError('end must not be before start');
  return { start, end };
}

export function registerCalendarTools(server, identity, names, orgPath = () => organizationFolder()) {
  const tools = {
    calendar_list_events: {
      annotations: hints.read,
      description: 'List calendar events of the organization between two days (yyyy-MM-dd, inclusive), sorted by start.',
      inputSchema: {
        from: z.string().describe('First day, yyyy-MM-dd'),
        to: z.string().optional().describe('Last day, yyyy-MM-dd (default: the first day)'),
      },
      handler: ({ from, to }) =>
        guarded(async () => {
          const last = to ?? from;
          if (!DAY.test(from) || !DAY.test(last)) return errorResult('from and to are days written yyyy-MM-dd');
          const { events, unreadable } = listEvents(orgPath(), from, last);
          return jsonResult(unreadable.length ? { events, unreadableFiles: unreadable } : { events });
        }),
    },
    calendar_create_event: {
      annotations: hints.add,
      description:
        'Propose a calendar event. It is saved with status "proposed" and waits for the user to confirm it in Velmo; never present it as confirmed.',
      inputSchema: eventFields,
      handler: (args) =>
        guarded(async () => withCalendarLock(orgPath(), () => {
          const { start, end } = checkedTimes(args.start, args.end);
          const now = formatDateTime(new Date());
          const event = {
            id: randomUUID(),
            title: args.title,
            start: formatDateTime(start),
            end: formatDateTime(end),
            duration_minutes: minutesBetween(start, end),
            participants: args.participants ?? [],
            topic: args.topic,
            outcome: args.outcome,
            department: args.department,
            project: args.project,
            tags: args.tags ?? [],
            source: 'agent',
            source_agent: identity.agentId ?? identity.agentName,
            status: 'proposed',
            notes: args.notes,
            created_at: now,
            updated_at: now,
          };
          const key = saveEvent(orgPath(), event);
          return jsonResult({ saved: key, event });
        })),
    },
    calendar_update_event: {
      annotations: hints.replace,
      description:
        'Change fields of an existing event by id. Status may become "proposed" or "cancelled"; confirming is the user\'s decision.',
      inputSchema: {
        id: z.string(),
        ...Object.fromEntries(Object.entries(eventFields).map(([key, schema]) => [key, schema.optional()])),
        status: z.enum(['proposed', 'cancelled']).optional(),
      },
      handler: ({ id, ...changes }) =>
        guarded(async () => withCalendarLock(orgPath(), () => {
          const found = findEvent(orgPath(), id);
          if (!found) return errorResult(`No event with id ${id}`);
          const event = { ...found.day.events[found.index] };
          for (const key of ['title', 'participants', 'topic', 'outcome', 'department', 'project', 'tags', 'notes', 'status']) {
            if (changes[key] !== undefined) event[key] = changes[key];
          }
          const { start, end } = checkedTimes(changes.start ?? event.start, changes.end ?? event.end);
          event.start = formatDateTime(start);
          event.end = formatDateTime(end);
          event.duration_minutes = minutesBetween(start, end);
          event.updated_at = formatDateTime(new Date());
          const newKey = dayKey(start);
          if (found.path !== dayFilePath(orgPath(), newKey)) {
            // Moved to another day: add it there first, then take it out here.
            saveEvent(orgPath(), event);
            found.day.events.splice(found.index, 1);
            writeDayFile(found.path, found.day);
          } else {
            found.day.events[found.index] = event;
            writeDayFile(found.path, found.day);
          }
          return jsonResult({ saved: newKey, event });
        })),
    },
    calendar_delete_event: {
      annotations: hints.replace,
      description: 'Delete an event by id.',
      inputSchema: { id: z.string() },
      handler: ({ id }) =>
        guarded(async () => withCalendarLock(orgPath(), () => {
          const found = findEvent(orgPath(), id);
          if (!found) return errorResult(`No event with id ${id}`);
          found.day.events = found.day.events.filter((event) => event.id !== id);
          writeDayFile(found.path, found.day);
          return jsonResult({ deleted: id });
        })),
    },
    calendar_confirm_event: {
      annotations: hints.set,
      description:
        'Confirm a proposed event. Only when the user has explicitly told you in this conversation to confirm this event; never confirm your own proposals on your own.',
      inputSchema: {
        id: z.string(),
        userConfirmed: z.literal(true).describe('true only when the user explicitly asked to confirm this event'),
      },
      handler: ({ id }) =>
        guarded(async () => withCalendarLock(orgPath(), () => {
          const found = findEvent(orgPath(), id);
          if (!found) return errorResult(`No event with id ${id}`);
          const event = { ...found.day.events[found.index], status: 'confirmed', updated_at: formatDateTime(new Date()) };
          found.day.events[found.index] = event;
          writeDayFile(found.path, found.day);
          return jsonResult({ confirmed: id, event });
        })),
    },
  };
  registerAll(server, tools, names);
}

export { readDayFile };
