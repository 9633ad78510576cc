// Points the board's package.json at what the npm registry holds: its lock
// file names versions and a GitHub fork that are out of reach from here, and
// sharp 0.25 would download libvips from GitHub. The board's tests and
// linters are not installed.
//
//   node enigma_package.js BOARD_DIR
'use strict';

const fs = require('fs');
const path = require('path');

const file = path.join(process.argv[2], 'package.json');
const pkg = JSON.parse(fs.readFileSync(file, 'utf8'));
delete pkg.devDependencies;
delete pkg.scripts.prepare; // husky, a development tool
pkg.dependencies['telnet-socket'] = '0.2.4';
pkg.dependencies['fatfs-volume-driver'] = '0.0.4';
pkg.overrides = { buffers: '0.1.1', sharp: '0.34.5' };
fs.writeFileSync(file, JSON.stringify(pkg, null, 4) + '\n');
fs.rmSync(path.join(process.argv[2], 'package-lock.json'), { force: true });
