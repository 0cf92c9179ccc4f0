// What each tool does to the world, told to clients as MCP tool annotations.
// A client may run a read-only tool without asking (`codex exec` refuses the
// others unless the server is approved), so these must stay true.
const write = (destructive, idempotent, openWorld = false) => ({
  readOnlyHint: false,
  destructiveHint: destructive,
  idempotentHint: idempotent,
  openWorldHint: openWorld,
});

export const hints = {
  // Reads the app's memory, files or state.
  read: { readOnlyHint: true, openWorldHint: false },
  // Reads pages on the web through the agent's browser tab.
  readWeb: { readOnlyHint: true, openWorldHint: true },
  // Adds something new; changes nothing that exists.
  add: write(false, false),
  // Sets a state; doing it again changes nothing more.
  set: write(false, true),
  // Replaces or removes what exists.
  replace: write(true, true),
  // Acts on pages on the web.
  webAction: write(false, false, true),
  webSet: write(false, true, true),
  webAny: write(true, false, true),
  webClose: write(true, true, false),
};
