'use strict';
async function load(url) {
  const res = await fetch(url, { method: 'GET' });
  if (!res.ok) throw new Error(`HTTP ${res.status}`);
  return res.json(); /* block
  comment */
}
console.log(0x1f, 1e3, null, undefined, true);
