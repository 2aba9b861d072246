#!/usr/bin/env node
// Serves a folder (by default build/web) on this machine only, as any static web server would:
//   scripts/serve-web.mjs [FOLDER] [--port N]
// Prints the address; port 0 (the default for tests) lets the system choose a free one.
import {createReadStream, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, resolve, sep} from 'node:path';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.css': 'text/css; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
};

export function serveFolder(folder, port = 0, host = '127.0.0.1') {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    // Only files inside the folder: the path is resolved first and must stay below the root.
    const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
    let info;
    try {
      info = statSync(file);
    } catch {
      info = null;
    }
    if ((file !== root && !file.startsWith(root + sep)) || info === null || !info.isFile()) {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
      return;
    }
    response.writeHead(200, {
      'Content-Type': kTypes[extname(file)] ?? 'application/octet-stream',
      'Content-Length': info.size,
      'Cache-Control': 'no-cache',
    });
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, host, () => done(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--port');
  const port = at >= 0 ? Number(args.splice(at, 2)[1]) : 8070;
  const folder = args[0] ?? 'build/web';
  try {
    statSync(join(folder, 'index.html'));
  } catch {
    console.error(`serve-web: ${folder}/index.html not found (run make web first)`);
    process.exit(1);
  }
  serveFolder(folder, port).then(
      (server) => console.log(`The show is at http://localhost:${server.address().port}/ (Ctrl-C ends)`),
      (error) => {
        console.error(`serve-web: cannot serve on port ${port}: ${error.message}`);
        process.exit(1);
      });
}
