#!/bin/sh
# Ticks per second of our layout and of d3-force 3.0.1 on the same seeded
# graphs (1,000, 5,000 and 20,000 nodes, 1.5 links per node; 5 warm-up ticks,
# then 300). Usage: bench/graph/run.sh <build dir>
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build}
"$build/bench/velmo_bench_graph" --benchmark_min_time=2
node "$here/d3-ticks.mjs" "$here/../../tests/tools/node_modules"
