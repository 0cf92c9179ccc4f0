#!/bin/sh
# Our layout against d3-force 3.0.1 on the same seeded graphs (1,000, 5,000
# and 20,000 nodes, 1.5 links per node; 5 warm-up ticks, then 300 timed),
# alternating round after round. Usage: bench/graph/run.sh <build dir>
set -e
build=${1:-build}
"$build/bench/velmo_bench_graph"
