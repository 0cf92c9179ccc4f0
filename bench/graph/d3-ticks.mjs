// d3-force 3.0.1 on a seeded graph like the C++ benchmark's: prints the
// seconds of 300 ticks from d3's own start positions (its spiral, where the
// panel starts its nodes too), after 5 warm-up ticks.
// Usage: node d3-ticks.mjs <node_modules folder> <nodes>
import { createRequire } from "node:module";
const require = createRequire(process.argv[2].replace(/\/?$/, "/"));
const d3 = require("d3-force");

function lcg(seed) {
  let s = seed;
  return () => (s = (1664525 * s + 1013904223) % 4294967296) / 4294967296;
}

const n = Number(process.argv[3]);
const random = lcg(42);
const nodes = Array.from({ length: n }, (_, i) => ({ id: i }));
const links = Array.from({ length: (n * 3) / 2 }, () => ({
  source: Math.floor(random() * n), target: Math.floor(random() * n) }));
const sim = d3.forceSimulation(nodes).velocityDecay(0.4)
  .force("charge", d3.forceManyBody().strength(-210).theta(0.9).distanceMin(1))
  .force("link", d3.forceLink(links).id((d) => d.id).distance(150))
  .force("collide", d3.forceCollide(100).strength(0.5))
  .force("center", d3.forceCenter(0, 0).strength(0.08))
  .stop();
sim.tick(5);
const started = process.hrtime.bigint();
sim.tick(300);
console.log(Number(process.hrtime.bigint() - started) / 1e9);
