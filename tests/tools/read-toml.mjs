#!/usr/bin/env node
// Prints a TOML file as JSON, for tests that read back what a tool wrote.
import fs from 'node:fs';
import { parse } from 'smol-toml';

process.stdout.write(JSON.stringify(parse(fs.readFileSync(process.argv[2], 'utf8'))));
