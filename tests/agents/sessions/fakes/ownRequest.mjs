// The request a prompt makes of the stand-in tool, which its rules match: a
// prompt that starts a tool session in a thread already under way repeats the
// earlier turns as the previous conversation, before "Current request:", and
// a rule that matched one of them would play again on every later turn.
export function ownRequest(text) {
  const start = text.lastIndexOf('\nCurrent request:\n');
  return start < 0 ? text : text.slice(start);
}
