// Interoperability check: an independent classic SignalR client (node-signalr, from npm) talks
// to the real ludo-server. It starts the server on a free loopback port with a fresh data
// folder, negotiates and connects to hub "Event" at "http://127.0.0.1:PORT//signalr" (the
// app's double slash), calls "OnRequestEvent" with an AES-encrypted "getcontactusdata"
// envelope, and expects an "EventResponse" whose decrypted envelope is that RPC's reply.
//
//   node signalr_interop.js /path/to/ludo-server
//
// Exit code 0 = passed, 1 = failed, 77 = skipped (node_modules not installed).
'use strict';

const { spawn } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const SKIP = 77;
const KEY = 'LudoVelmoraDevKey0123456789ABCDE'; // the development key the server is started with
const IV = Buffer.alloc(16, 0);

let signalr;
try {
  signalr = require(path.join(__dirname, 'node_modules', 'node-signalr'));
} catch (e) {
  console.log('skipped: node-signalr is not installed (run scripts/setup, or npm install in tests/node)');
  process.exit(SKIP);
}

function encrypt(text) {
  const cipher = crypto.createCipheriv('aes-256-cbc', Buffer.from(KEY, 'utf8'), IV);
  return Buffer.concat([cipher.update(text, 'utf8'), cipher.final()]).toString('base64');
}

function decrypt(base64) {
  const decipher = crypto.createDecipheriv('aes-256-cbc', Buffer.from(KEY, 'utf8'), IV);
  return Buffer.concat([decipher.update(Buffer.from(base64, 'base64')), decipher.final()]).toString('utf8');
}

function startServer(binary, dataDir) {
  return new Promise((resolve, reject) => {
    const child = spawn(binary, ['--listen', '127.0.0.1:0', '--data-dir', dataDir, '--dev', '--io-threads', '2', '--workers', '2'], {
      env: { ...process.env, LUDO_AES_KEY: KEY },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    let out = '';
    let log = '';
    child.stderr.on('data', (d) => { log += d; });
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on 127\.0\.0\.1:(\d+)\n/.exec(out);
      if (m) resolve({ child, port: Number(m[1]), log: () => log });
    });
    child.on('error', reject);
    child.on('exit', (code) => reject(new Error(`ludo-server exited (${code}) before listening:\n${log}`)));
  });
}

function stopServer(child) {
  return new Promise((resolve) => {
    if (child.exitCode !== null) return resolve(child.exitCode);
    child.removeAllListeners('exit');
    child.on('exit', (code) => resolve(code));
    child.kill('SIGTERM');
  });
}

async function main() {
  const binary = process.argv[2];
  if (!binary || !fs.existsSync(binary)) {
    console.error('usage: node signalr_interop.js /path/to/ludo-server');
    return 1;
  }
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'ludo-node-'));
  let server;
  let client;
  try {
    server = await startServer(binary, dataDir);
    const baseUrl = `http://127.0.0.1:${server.port}/`;
    client = new signalr.Client(`http://127.0.0.1:${server.port}//signalr`, ['Event']);
    client.reconnectDelayTime = 60000; // a failure must show, not be retried away

    const reply = await new Promise((resolve, reject) => {
      const watchdog = setTimeout(() => reject(new Error('no EventResponse within 30 s')), 30000);
      client.connection.hub.on('Event', 'EventResponse', (argument) => {
        try {
          const envelope = JSON.parse(decrypt(argument));
          if (envelope.Type === 'RPC' && String(envelope.Method).toLowerCase() === 'getcontactusdata') {
            clearTimeout(watchdog);
            resolve(envelope);
          }
        } catch (e) {
          clearTimeout(watchdog);
          reject(new Error(`an EventResponse that does not decrypt: ${e.message}`));
        }
      });
      client.on('error', (e) => { clearTimeout(watchdog); reject(e); });
      client.on('connected', () => {
        const request = { Type: 'RPC', RoomId: '', LobbyId: '', Method: 'getcontactusdata', Message: null,
                          Data: { AppVer: '1.0', Platform: 'Android' }, Status: false, ActionCode: 0 };
        client.connection.hub.call('Event', 'OnRequestEvent', encrypt(JSON.stringify(request)))
          .catch((e) => { clearTimeout(watchdog); reject(new Error(`the invocation failed: ${e}`)); });
      });
      client.start();
    });

    const failures = [];
    if (reply.Status !== true) failures.push(`Status is ${reply.Status}`);
    if (!reply.Data || reply.Data.BaseUrl !== baseUrl) failures.push(`BaseUrl is ${reply.Data && reply.Data.BaseUrl}, not ${baseUrl}`);
    if (!reply.Data || reply.Data.BrandName !== 'Ludo Velmora') failures.push(`BrandName is ${reply.Data && reply.Data.BrandName}`);
    if (failures.length) {
      console.log(`FAILED: ${failures.join('; ')}`);
      console.log('0 passed, 1 failed');
      return 1;
    }
    console.log(`ok: node-signalr got the encrypted getcontactusdata reply (BaseUrl ${reply.Data.BaseUrl})`);
    console.log('1 passed, 0 failed');
    return 0;
  } catch (e) {
    console.log(`FAILED: ${e.message}`);
    if (server) console.log(server.log());
    console.log('0 passed, 1 failed');
    return 1;
  } finally {
    if (client) {
      try { client.end(); } catch (e) { /* already closed */ }
    }
    if (server) await stopServer(server.child);
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
}

main().then((code) => process.exit(code));
