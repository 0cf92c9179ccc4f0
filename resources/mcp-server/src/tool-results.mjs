// Shapes of tool answers: text for the agent, errors flagged as such.
export function textResult(text) {
  return { content: [{ type: 'text', text }] };
}

export function jsonResult(value) {
  return textResult(JSON.stringify(value, null, 2));
}

export function errorResult(text) {
  return { content: [{ type: 'text', text }], isError: true };
}

// Runs a tool body; a thrown error becomes a tool error the agent can read.
export async function guarded(body) {
  try {
    return await body();
  } catch (error) {
    return errorResult(error && error.message ? error.message : String(error));
  }
}
