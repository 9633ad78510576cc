// Configures an unpacked ENiGMA½ for the board test: the board's own
// `oputil.js config new` answered as a sysop would, then telnet on the given
// loopback port and the game on the doors menu, as the README shows.
//
//   node enigma_configure.js BOARD_DIR PORT DOOR_DIR
//
// The doors menu gets two entries for the game, TAVREL (io: stdio, DOOR.SYS)
// and TAVRELS (io: socket, DOOR32.SYS, the door connecting back), both
// showing the caller's handle. Run by the board's node; its modules come
// from BOARD_DIR/node_modules.
'use strict';

const fs = require('fs');
const path = require('path');

const [boardDir, port, doorDir] = process.argv.slice(2);
const need = name => require(path.join(boardDir, 'node_modules', name));
const pty = need('node-pty');
const hjson = need('hjson');

const kBoardName = 'Tavrel Test Board';

// Prompt text, then the answer typed at it; inquirer's list takes Enter.
const answers = [
    [/Create a new configuration/, 'y\r'],
    [/Configuration path/, '\r'],
    [/Overwrite\?/, 'y\r'],
    [/BBS name/, kBoardName + '\r'],
    [/First message conference/, '\r'],
    [/Conference description/, '\r'],
    [/First area in message conference/, '\r'],
    [/Area description/, '\r'],
    [/Logging level/, '\r'],
];

function runConfigNew(done) {
    const child = pty.spawn(process.execPath, ['oputil.js', 'config', 'new'], {
        cwd: boardDir,
        cols: 80,
        rows: 25,
        env: process.env,
    });
    let seen = '';
    const asked = new Set();
    child.onData(data => {
        seen += data;
        for (const [prompt, reply] of answers) {
            if (!asked.has(prompt) && prompt.test(seen)) {
                asked.add(prompt);
                seen = '';
                child.write(reply);
            }
        }
    });
    const timer = setTimeout(() => {
        console.error('oputil.js config new did not finish; it showed:\n' + seen);
        process.exit(1);
    }, 120000);
    child.onExit(({ exitCode }) => {
        clearTimeout(timer);
        if (exitCode !== 0 || !/Configuration generated/.test(seen)) {
            console.error('oputil.js config new failed:\n' + seen);
            process.exit(1);
        }
        done();
    });
}

function editHjson(file, change) {
    const text = fs.readFileSync(file, 'utf8');
    const data = hjson.rt.parse(text);
    change(data);
    fs.writeFileSync(file, hjson.rt.stringify(data, { bracesSameLine: true }));
}

// What the README tells an ENiGMA½ sysop to add, in both I/O modes.
function addDoors(menus) {
    const startSh = path.join(doorDir, 'start.sh');
    menus.doorsMainMenu.submit.push(
        { value: { command: 'TAVREL' }, action: '@menu:doorTavrel' },
        { value: { command: 'TAVRELS' }, action: '@menu:doorTavrelSocket' }
    );
    menus.doorTavrel = {
        desc: 'Tavrel',
        module: 'abracadabra',
        config: {
            name: 'Tavrel',
            dropFileType: 'DOOR',
            cmd: startSh,
            args: ['--name=alias', '{dropFilePath}'],
            io: 'stdio',
        },
    };
    menus.doorTavrelSocket = {
        desc: 'Tavrel',
        module: 'abracadabra',
        config: {
            name: 'Tavrel',
            dropFileType: 'DOOR32',
            cmd: startSh,
            args: ['--name=alias', '--connect=127.0.0.1:{srvPort}', '{dropFilePath}'],
            io: 'socket',
        },
    };
}

runConfigNew(() => {
    const configFile = path.join(boardDir, 'config', 'config.hjson');
    editHjson(configFile, config => {
        const servers = config.loginServers;
        for (const name of Object.keys(servers)) {
            if (servers[name] && typeof servers[name] === 'object') {
                servers[name].enabled = false;
            }
        }
        servers.telnet = Object.assign(servers.telnet || {}, {
            enabled: true,
            port: Number(port),
            address: '127.0.0.1',
        });
        for (const name of Object.keys(config.contentServers || {})) {
            const server = config.contentServers[name];
            if (server && typeof server === 'object') server.enabled = false;
        }
    });
    // The callers of this board leave the sysop no feedback after applying.
    const newUserFile = path.join(boardDir, 'config', 'menus', 'tavrel_test_board-new_user.hjson');
    editHjson(newUserFile, newUser => {
        newUser.menus.newUserApplication.next = 'fullLoginSequenceLoginArt';
    });
    const doorsFile = path.join(boardDir, 'config', 'menus', 'tavrel_test_board-doors.hjson');
    editHjson(doorsFile, doors => addDoors(doors.menus));
    console.log('configured ' + kBoardName + ' on 127.0.0.1:' + port);
});
