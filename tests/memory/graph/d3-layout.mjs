// Runs the reference d3-force layout on a graph read from standard input and
// prints the positions after each requested tick count as JSON.
// Input: {nodes: [{x, y}], links: [[source, target]], checkpoints: [n...], theta}
import { createRequire } from "node:module";

const modules = process.argv[2];
const require = createRequire(modules.endsWith("/") ? modules : modules + "/");
const d3 = require("d3-force");

let input = "";
for await (const chunk of process.stdin) input += chunk;
const graph = JSON.parse(input);

const nodes = graph.nodes.map((p, i) => ({ id: i, x: p.x, y: p.y, vx: 0, vy: 0 }));
const links = graph.links.map(([s, t]) => ({ source: s, target: t }));
const simulation = d3.forceSimulation(nodes)
  .velocityDecay(0.4)
  .force("charge", d3.forceManyBody().strength(-210).theta(graph.theta).distanceMin(1))
  .force("link", d3.forceLink(links).id((d) => d.id).distance(150).iterations(1))
  .force("collide", d3.forceCollide(100).strength(0.5).iterations(1))
  .force("center", d3.forceCenter(0, 0).strength(0.08))
  .stop();

const out = [];
let done = 0;
const started = process.hrtime.bigint();
for (const checkpoint of graph.checkpoints) {
  simulation.tick(checkpoint - done);
  done = checkpoint;
  out.push({ ticks: checkpoint, x: nodes.map((n) => n.x), y: nodes.map((n) => n.y) });
}
const seconds = Number(process.hrtime.bigint() - started) / 1e9;
process.stdout.write(JSON.stringify({ checkpoints: out, seconds }));
