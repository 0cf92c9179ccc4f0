// Calendar day files: <org>/coordination/knowledge/calendar/events/<yyyy-MM-dd>.json,
// one object {date, events} per local day, events with snake_case keys and
// ISO 8601 UTC date-times with three fractional digits.
import { spawnSync } from 'node:child_process';
import { closeSync, mkdirSync, openSync, readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { sortedJson, writeFileAtomic } from './org-folder.mjs';

export const SOURCES = ['user', 'agent', 'routine'];
export const STATUSES = ['proposed', 'confirmed', 'cancelled'];
const DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})$/;

export class CalendarFileError extends Error {}

export function eventsFolder(orgPath) {
  return join(orgPath, 'coordination', 'knowledge', 'calendar', 'events');
}

// Day key of an instant in the machine's local time zone.
export function dayKey(date) {
  const pad = (value, width = 2) => String(value).padStart(width, '0');
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

export function dayFilePath(orgPath, key) {
  return join(eventsFolder(orgPath), `${key}.json`);
}

export function parseDateTime(text, field) {
  if (typeof text !== 'string' || !DATE_TIME.test(text) || Number.isNaN(Date.parse(text))) {
    throw new CalendarFileError(`${field}: expected an ISO 8601 date-time with a time zone, e.g. 2025-03-14T09:00:00Z (got ${JSON.stringify(text)})`);
  }
  return new Date(text);
}

export function formatDateTime(date) {
  return date.toISOString(); // UTC, three fractional digits, Z
}

const isText = (value) => typeof value === 'string';
const isTextArray = (value) => Array.isArray(value) && value.every(isText);
const isInteger = (value) => typeof value === 'number' && Number.isInteger(value);

// Checks one event object with the readers' strict rules; returns it normalised.
export function decodeEvent(object, where) {
  const fail = (message) => {
    throw new CalendarFileError(`${where}: ${message}`);
  };
  if (!object || typeof object !== 'object' || Array.isArray(object)) fail('event is not an object');
  const required = {
    id: isText, title: isText, start: isText, end: isText, duration_minutes: isInteger,
    participants: isTextArray, tags: isTextArray, source: isText, status: isText,
    created_at: isText, updated_at: isText,
  };
  for (const [key, check] of Object.entries(required)) {
    if (object[key] === undefined || object[key] === null) fail(`missing "${key}"`);
    if (!check(object[key])) fail(`"${key}" has the wrong type`);
  }
  for (const key of ['topic', 'outcome', 'department', 'project', 'source_agent', 'source_routine', 'notes', 'recurrence_id', 'external_id']) {
    if (object[key] !== undefined && object[key] !== null && !isText(object[key])) fail(`"${key}" has the wrong type`);
  }
  if (!SOURCES.includes(object.source)) fail(`unknown source "${object.source}"`);
  if (!STATUSES.includes(object.status)) fail(`unknown status "${object.status}"`);
  // Keys of other names are kept as they are, so other writers' data survives.
  const event = { ...object };
  for (const key of Object.keys(event)) {
    if (event[key] === null) delete event[key];
  }
  for (const key of ['start', 'end', 'created_at', 'updated_at']) event[key] = formatDateTime(parseDateTime(event[key], `${where} ${key}`));
  return event;
}

// Reads one day file; null when it does not exist. An unreadable file is an
// error: it is never overwritten, so no one else's events are lost.
export function readDayFile(path) {
  let text;
  try {
    text = readFileSync(path, 'utf8');
  } catch (error) {
    if (error.code === 'ENOENT') return null;
    throw new CalendarFileError(`${path}: ${error.message}`);
  }
  let object;
  try {
    object = JSON.parse(text);
  } catch (error) {
    throw new CalendarFileError(`${path} is not valid JSON: ${error.message}`);
  }
  if (!object || typeof object !== 'object' || !isText(object.date) || !Array.isArray(object.events)) {
    throw new CalendarFileError(`${path} is not a calendar day file`);
  }
  return { ...object, events: object.events.map((event, index) => decodeEvent(event, `${path} event ${index}`)) };
}

export function writeDayFile(path, day) {
  writeFileAtomic(path, sortedJson(day));
}

export function lockFilePath(orgPath) {
  return join(orgPath, 'coordination', 'knowledge', 'calendar', '.lock');
}

// Runs `work` holding the calendar's exclusive lock, the flock the app takes on
// the same file. Node has no flock: util-linux flock(1) locks our descriptor,
// passed as its fd 3; the lock belongs to the open file description we share
// and lasts until we close it, after `work` (its reads and every write) is done.
export async function withCalendarLock(orgPath, work) {
  const path = lockFilePath(orgPath);
  mkdirSync(dirname(path), { recursive: true });
  const fd = openSync(path, 'a', 0o644);
  try {
    const locked = spawnSync('flock', ['-x', '-w', '5', '3'], { stdio: ['ignore', 'ignore', 'ignore', fd] });
    if (locked.error || locked.status !== 0) {
      throw new CalendarFileError('The calendar is being changed by another program; try again');
    }
    return await work();
  } finally {
    closeSync(fd);
  }
}

// Events of the days from..to (day keys, inclusive), sorted by start.
export function listEvents(orgPath, fromKey, toKey) {
  let names = [];
  try {
    names = readdirSync(eventsFolder(orgPath));
  } catch {
    return { events: [], unreadable: [] };
  }
  const events = [];
  const unreadable = [];
  for (const name of names.sort()) {
    if (!name.endsWith('.json')) continue;
    const key = name.slice(0, -'.json'.length);
    if (key < fromKey || key > toKey) continue;
    try {
      const day = readDayFile(join(eventsFolder(orgPath), name));
      if (day) events.push(...day.events);
    } catch (error) {
      unreadable.push(error.message);
    }
  }
  events.sort((a, b) => Date.parse(a.start) - Date.parse(b.start));
  return { events, unreadable };
}

// Finds the event with `id` in the day files; its day key and file.
export function findEvent(orgPath, id) {
  let names = [];
  try {
    names = readdirSync(eventsFolder(orgPath));
  } catch {
    return null;
  }
  for (const name of names.sort()) {
    if (!name.endsWith('.json')) continue;
    const path = join(eventsFolder(orgPath), name);
    let day;
    try {
      day = readDayFile(path);
    } catch {
      continue;
    }
    const index = day ? day.events.findIndex((event) => event.id === id) : -1;
    if (index >= 0) return { path, day, index };
  }
  return null;
}

// Adds or replaces `event` in the day file of its start.
export function saveEvent(orgPath, event) {
  const key = dayKey(new Date(event.start));
  const path = dayFilePath(orgPath, key);
  const day = readDayFile(path) || { date: key, events: [] };
  const index = day.events.findIndex((existing) => existing.id === event.id);
  if (index >= 0) day.events[index] = event;
  else day.events.push(event);
  writeDayFile(path, day);
  return key;
}
