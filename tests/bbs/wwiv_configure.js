// Configures a freshly initialized WWIV for the board test: wwivd's telnet
// on the given port (in the test's own network namespace, so nothing else
// can reach it), its blocking of repeated calls from one address off (every
// caller of the test comes from 127.0.0.1), and the game as four chains,
// the first two as the README shows them:
//   1 stdio, CHAIN.TXT                        start.sh --node=%N %C
//   2 the door connects back, CHAIN.TXT       start.sh --node=%N --connect=127.0.0.1:%Z %C
//   3 stdio, WWIV's DOOR32.SYS                start.sh %E
//   4 the door connects back, DOOR32.SYS      start.sh --connect=127.0.0.1:%Z %E
// (DOOR32.SYS carries the node itself.)
//
//   node wwiv_configure.js BOARD_DIR PORT DOOR_DIR
'use strict';

const fs = require('fs');
const path = require('path');

const [boardDir, port, doorDir] = process.argv.slice(2);
const data = path.join(boardDir, 'data');

const daemonFile = path.join(data, 'wwivd.json');
const daemon = JSON.parse(fs.readFileSync(daemonFile, 'utf8'));
const d = daemon.wwivd;
d.telnet_port = Number(port);
d.ssh_port = -1;
d.http_port = -1;
d.do_beginday_event = false;
Object.assign(d.blocking, {
    max_concurrent_sessions: 16,
    auto_blocklist: false,
    use_badip_txt: false,
    use_goodip_txt: false,
    use_dns_rbl: false,
    use_dns_cc: false,
});
fs.writeFileSync(daemonFile, JSON.stringify(daemon, null, 2));

// "ansi" is left off: the door itself tells a caller without ANSI so.
const chain = (description, filename, mode) => ({
    filename, description, acs: '', exec_mode: mode, dir: 'bbs', ansi: false,
    local_only: false, multi_user: true, local_console_cp437: false, regby: [], usage: 0,
    pause: false,
});
const start = path.join(doorDir, 'start.sh');
const chains = {
    version: 1,
    chains: [
        chain('Tavrel', `${start} --node=%N %C`, 'STDIO'),
        chain('Tavrel (socket)', `${start} --node=%N --connect=127.0.0.1:%Z %C`, 'SOCK_PORT'),
        chain('Tavrel (DOOR32.SYS)', `${start} %E`, 'STDIO'),
        chain('Tavrel (socket, DOOR32.SYS)', `${start} --connect=127.0.0.1:%Z %E`, 'SOCK_PORT'),
    ],
};
fs.writeFileSync(path.join(data, 'chains.json'), JSON.stringify(chains, null, 2));
