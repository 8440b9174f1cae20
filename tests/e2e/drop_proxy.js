// A TCP relay on 127.0.0.1 for the end-to-end tests: every connection is passed on to the back
// end, and SIGUSR1 cuts all connections open at that moment (as a network drop would); new ones
// are relayed again. Usage: node drop_proxy.js PORT_FILE TARGET_HOST TARGET_PORT
'use strict';
const net = require('net');
const fs = require('fs');

const [portFile, host, port] = process.argv.slice(2);
const open = new Set();

const server = net.createServer((client) => {
  const upstream = net.connect(Number(port), host);
  const pair = { client, upstream };
  open.add(pair);
  const close = () => {
    open.delete(pair);
    client.destroy();
    upstream.destroy();
  };
  client.on('error', close).on('close', close);
  upstream.on('error', close).on('close', close);
  client.pipe(upstream);
  upstream.pipe(client);
});

process.on('SIGUSR1', () => {
  const n = open.size;
  for (const { client, upstream } of [...open]) {
    client.destroy();
    upstream.destroy();
  }
  process.stdout.write(`dropped ${n}\n`);
});

server.listen(0, '127.0.0.1', () => {
  fs.writeFileSync(portFile, String(server.address().port));
});
