// The page in headless Chromium (SwiftShader WebGL): the boot scene and a
// passenger level must draw a picture (not a blank or an error page), and the
// progress store must survive a reload.
//
//   node web/test/page-test.mjs SITE_FOLDER [OUT_FOLDER]
//
// Chromium is driven over its DevTools pipe (file descriptors 3 and 4), so no
// package beyond node itself is needed. Screenshots are written to OUT_FOLDER.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const site = path.resolve(process.argv[2] || 'build-web/site');
const out = path.resolve(process.argv[3] || path.join(site, '..', 'page-test'));
fs.mkdirSync(out, { recursive: true });

// --- a static server for the site ---------------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const file = path.join(site, url.pathname === '/' ? 'index.html' : url.pathname);
    if (!file.startsWith(site) || !fs.existsSync(file)) {
        res.writeHead(404).end();
        return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
});
await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
const origin = `http://127.0.0.1:${server.address().port}`;

// --- Chromium over the DevTools pipe ------------------------------------------------------
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ironhorse-chromium-'));
const chrome = spawn(process.env.CHROMIUM || 'chromium', [
    '--headless=new', '--no-sandbox', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
    '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
    '--no-first-run', '--no-default-browser-check', '--mute-audio', '--window-size=1280,720',
    '--autoplay-policy=user-gesture-required', 'about:blank',
], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
let chromeLog = '';
chrome.stderr.on('data', (d) => { chromeLog += d; });

let nextId = 1;
const waiting = new Map();
const listeners = [];
let buffer = Buffer.alloc(0);
chrome.stdio[4].on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    for (let end; (end = buffer.indexOf(0)) >= 0;) {
        const msg = JSON.parse(buffer.subarray(0, end).toString());
        buffer = buffer.subarray(end + 1);
        if (msg.id && waiting.has(msg.id)) {
            const { ok, fail } = waiting.get(msg.id);
            waiting.delete(msg.id);
            if (msg.error) fail(new Error(JSON.stringify(msg.error)));
            else ok(msg.result);
        } else {
            for (const l of listeners) l(msg);
        }
    }
});
function send(method, params = {}, sessionId = undefined) {
    const id = nextId++;
    const msg = { id, method, params };
    if (sessionId) msg.sessionId = sessionId;
    chrome.stdio[3].write(JSON.stringify(msg) + '\0');
    return new Promise((ok, fail) => waiting.set(id, { ok, fail }));
}
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

async function openPage() {
    const { targetId } = await send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true });
    const page = {
        sessionId, targetId, console: [],
        call: (method, params) => send(method, params, sessionId),
        async eval(expression) {
            const r = await send('Runtime.evaluate', { expression, returnByValue: true,
                                                       awaitPromise: true }, sessionId);
            if (r.exceptionDetails) throw new Error(r.exceptionDetails.text);
            return r.result.value;
        },
    };
    listeners.push((msg) => {
        if (msg.sessionId !== sessionId) return;
        if (msg.method === 'Runtime.consoleAPICalled')
            page.console.push(msg.params.args.map((a) => a.value ?? a.description).join(' '));
        if (msg.method === 'Runtime.exceptionThrown')
            page.console.push('exception: ' + (msg.params.exceptionDetails.exception?.description ||
                                               msg.params.exceptionDetails.text));
    });
    await page.call('Runtime.enable');
    await page.call('Page.enable');
    await page.call('Emulation.setDeviceMetricsOverride',
                    { width: 960, height: 540, deviceScaleFactor: 1, mobile: false });
    return page;
}

// Runs `command` (a navigation or reload) and waits for the new document's load event,
// so no later call reaches the old document.
function loadWith(page, method, params) {
    const loaded = new Promise((ok) => {
        const l = (msg) => {
            if (msg.sessionId === page.sessionId && msg.method === 'Page.loadEventFired') {
                listeners.splice(listeners.indexOf(l), 1);
                ok();
            }
        };
        listeners.push(l);
    });
    page.console.length = 0;
    return page.call(method, params).then(() => loaded);
}

// Waits until the game runs and has drawn `frames` animation frames (counted by the page).
async function waitRunning(page, what, seconds = 90) {
    const until = Date.now() + seconds * 1000;
    for (;;) {
        const state = await page.eval('window.ironhorseState || ""');
        if (state === 'running') return;
        if (state === 'failed' || state === 'ended')
            throw new Error(`${what}: the game ${state}\n${page.console.join('\n')}`);
        if (Date.now() > until)
            throw new Error(`${what}: not running after ${seconds} s\n${page.console.join('\n')}`);
        await sleep(250);
    }
}

// --- PNG reading (8-bit RGB/RGBA, as Chromium writes them) -------------------------------
function decodePng(png) {
    let pos = 8, width = 0, height = 0, colorType = 0;
    const idat = [];
    while (pos < png.length) {
        const len = png.readUInt32BE(pos), type = png.toString('ascii', pos + 4, pos + 8);
        const data = png.subarray(pos + 8, pos + 8 + len);
        if (type === 'IHDR') {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            colorType = data[9];
        } else if (type === 'IDAT') idat.push(data);
        pos += 12 + len;
    }
    const bpp = colorType === 6 ? 4 : 3, stride = width * bpp;
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const px = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const f = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= bpp ? px[y * stride + x - bpp] : 0, b = y > 0 ? px[(y - 1) * stride + x] : 0;
            const c = x >= bpp && y > 0 ? px[(y - 1) * stride + x - bpp] : 0;
            let v = row[x];
            if (f === 1) v += a;
            else if (f === 2) v += b;
            else if (f === 3) v += (a + b) >> 1;
            else if (f === 4) {
                const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
                v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            px[y * stride + x] = v & 255;
        }
    }
    return { width, height, bpp, px };
}

// A picture, not a blank: many colours, and no single colour covering nearly all of it.
function pictureProblem(png) {
    const { width, height, bpp, px } = decodePng(png);
    const counts = new Map();
    for (let i = 0; i < width * height; i += 7) {
        const o = i * bpp, key = (px[o] >> 3) << 10 | (px[o + 1] >> 3) << 5 | (px[o + 2] >> 3);
        counts.set(key, (counts.get(key) || 0) + 1);
    }
    const samples = Math.ceil(width * height / 7), top = Math.max(...counts.values());
    if (counts.size < 16) return `only ${counts.size} colours`;
    if (top > 0.97 * samples) return 'one colour covers the picture';
    return '';
}

async function shoot(page, name, query) {
    await loadWith(page, 'Page.navigate', { url: `${origin}/${query}` });
    await waitRunning(page, name);
    await sleep(Number(process.env.IRONHORSE_PAGE_SETTLE_MS || 6000));  // the scene loads and draws
    return capture(page, name);
}

// A left click at a point of the 960x540 page, as a mouse makes it.
async function click(page, x, y) {
    for (const type of ['mousePressed', 'mouseReleased'])
        await page.call('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: 1 });
}

async function capture(page, name) {
    const state = await page.eval('window.ironhorseState');
    if (state !== 'running') throw new Error(`${name}: the game ${state}\n${page.console.join('\n')}`);
    const { data } = await page.call('Page.captureScreenshot', { format: 'png' });
    const png = Buffer.from(data, 'base64');
    fs.writeFileSync(path.join(out, `${name}.png`), png);
    const problem = pictureProblem(png);
    if (problem) {
        throw new Error(`${name}: a blank page (${problem}); see ${out}/${name}.png\n` +
                        page.console.join('\n'));
    }
    const errors = page.console.filter((l) => /^ironhorse: |error|exception/i.test(l) &&
                                            !/warning/i.test(l));
    if (errors.length) throw new Error(`${name}: errors on the page:\n${errors.join('\n')}`);
    console.log(`page: ${name} drew a picture (${out}/${name}.png)`);
    return [...page.console];
}

// The models are read in the browser too: the driven train's among them, and
// none of the scene's models fell back to its box.
function modelsDrawn(name, lines, wanted) {
    const loaded = lines.map((l) => /desktop: model (\S+) loaded/.exec(l)).filter(Boolean)
        .map((m) => m[1]);
    const boxes = lines.filter((l) => /desktop: model .*drawing a box instead/.test(l));
    if (boxes.length) throw new Error(`${name}: models drawn as boxes:\n${boxes.join('\n')}`);
    if (!loaded.some((m) => wanted.test(m)))
        throw new Error(`${name}: no model matching ${wanted} loaded; loaded: ${loaded.join(', ')}`);
    console.log(`page: ${name} read ${loaded.length} models (${loaded.join(', ')})`);
}

// Animation frames per second over three seconds: the game draws one per frame.
async function frameRate(page) {
    return page.eval(`new Promise((done) => {
        let frames = 0;
        const t0 = performance.now();
        (function tick() {
            ++frames;
            if (performance.now() - t0 < 3000) requestAnimationFrame(tick);
            else done(frames * 1000 / (performance.now() - t0));
        })();
    })`);
}

// The store written by one page load is what the next one reads.
async function reloadKeepsProgress(page) {
    const store = '/home/web_user/.local/share/ironhorse/prefs.json';
    await loadWith(page, 'Page.navigate', { url: `${origin}/` });
    await waitRunning(page, 'reload (first load)');
    // The game's own store takes a value and saves it at the end of the frame;
    // the page writes it back to the database.
    await page.eval(`new Promise((done, fail) => {
        const before = Module.ihStoreSyncs || 0;
        Module.ccall('ih_web_test_set_pref', null, ['string', 'number'], ['webReloadProbe', 4242]);
        const t0 = Date.now();
        (function check() {
            if ((Module.ihStoreSyncs || 0) > before) done();
            else if (Date.now() - t0 > 20000) fail(new Error('no sync after a save'));
            else setTimeout(check, 50);
        })();
    })`);
    await loadWith(page, 'Page.reload', {});
    await waitRunning(page, 'reload (second load)');
    const text = await page.eval(`FS.readFile('${store}', { encoding: 'utf8' })`);
    const value = await page.eval(`Module.ccall('ih_web_test_get_pref', 'number', ['string'], ['webReloadProbe'])`);
    if (value !== 4242 || !text.includes('webReloadProbe'))
        throw new Error(`reload: the stored value did not come back (got ${value}; file ${text})`);
    console.log('page: progress survived a reload');
}

let failed = false;
try {
    const page = await openPage();
    // A first run chooses its quality level from what the browser tells; the
    // next load keeps the stored level.
    const boot = await shoot(page, 'boot', '');
    const chosen = boot.filter((l) => /desktop: browser quality \d/.test(l));
    if (chosen.length === 0) throw new Error(`boot: no quality chosen\n${boot.join('\n')}`);
    console.log(`page: ${chosen.join('; ').replace(/^.*?desktop: /, '')}`);
    const passenger = await shoot(page, 'passenger', '?args=--scene%20SampleScene%20--level%201');
    modelsDrawn('passenger', passenger, /^trains\//);
    // The level's first panel covers the track: its OK shows the train at the platform.
    await click(page, 480, 350);
    await sleep(3000);
    await capture(page, 'passenger-train');
    if (passenger.some((l) => /desktop: browser quality/.test(l)))
        throw new Error('passenger: the stored quality level was chosen again');
    const fps = await frameRate(page);
    console.log(`page: passenger level 1 at ${fps.toFixed(1)} frames per second ` +
                '(headless Chromium, SwiftShader WebGL, 960x540)');
    await reloadKeepsProgress(page);
} catch (e) {
    failed = true;
    console.error(`page: FAILED: ${e.message}`);
} finally {
    try {
        await Promise.race([send('Browser.close'), sleep(3000)]);
    } catch (e) {
        // already gone
    }
    chrome.kill();
    server.close();
    await Promise.race([new Promise((ok) => chrome.once('exit', ok)), sleep(3000)]);
    try {
        fs.rmSync(profile, { recursive: true, force: true });
    } catch (e) {
        // the browser may still be writing its profile; it is a temp folder
    }
}
if (failed && chromeLog) console.error(chromeLog.split('\n').slice(-20).join('\n'));
process.exit(failed ? 1 : 0);
