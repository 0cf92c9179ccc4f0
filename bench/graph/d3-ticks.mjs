// d3-force 3.0.1 ticks per second on seeded graphs like the C++ benchmark's.
import { createRequire } from "node:module";
const require = createRequire(process.argv[2].replace(/\/?$/, "/"));
const d3 = require("d3-force");

function lcg(seed) {
  let s = seed;
  return () => (s = (1664525 * s + 1013904223) % 4294967296) / 4294967296;
}

for (const n of [1000, 5000, 20000]) {
  const random = lcg(42);
  const nodes = Array.from({ length: n }, (_, i) => ({ id: i, x: 0, y: 0 }));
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
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  console.log(`d3-force ${n} nodes: ${(300 / seconds).toFixed(1)} ticks/s`);
}
