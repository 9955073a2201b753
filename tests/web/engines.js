// The three browser engines a family may have, each driven by its own
// protocol, behind one small interface:
//   const engine = await launchEngine(name)   // 'chromium', 'firefox', 'webkit'
//   await engine.goto(url); const value = await engine.evaluate(expression); await engine.close();
// evaluate runs a JavaScript expression in the page and resolves to its value
// (a promise is awaited), which must be plain JSON.
//   chromium  Debian's chromium, headless, through playwright-core
//   firefox   firefox-esr under Xvfb (headless Firefox gives no WebGL) with
//             webgl.force-enabled, through puppeteer-core over WebDriver BiDi
//   webkit    WebKitWebDriver (webkit2gtk-driver) and its MiniBrowser under
//             Xvfb, in plain W3C WebDriver over HTTP
// A missing engine throws EngineMissing: the caller reports a skip.
'use strict';
const fs = require('fs');
const http = require('http');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');

class EngineMissing extends Error {}

const kMiniBrowser = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const candidate = path.join(dir, name);
    if (dir && fs.existsSync(candidate)) return candidate;
  }
  return null;
}

function need(file, why) {
  if (!file || !fs.existsSync(file)) throw new EngineMissing(why);
  return file;
}

// A virtual X display of our own; its number is what Xvfb writes to fd 3.
async function startXvfb() {
  need(onPath('Xvfb'), 'no Xvfb (apt-get install xvfb)');
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1400x1000x24', '-nolisten', 'tcp'],
                     { stdio: ['ignore', 'ignore', 'pipe', 'pipe'] });
  const display = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) resolve(`:${text.trim()}`);
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended (${code})`)));
    setTimeout(() => reject(new Error('Xvfb did not start')), 20000);
  });
  return { display, stop: () => xvfb.kill() };
}

async function launchChromium() {
  const executablePath = process.env.WB_CHROMIUM || onPath('chromium') || '/usr/bin/chromium';
  need(executablePath, `no Chromium at ${executablePath} (apt-get install chromium)`);
  let chromium;
  try { ({ chromium } = require('playwright-core')); } catch (e) { throw new EngineMissing('playwright-core is not installed (npm ci in tests/web)'); }
  const browser = await chromium.launch({
    executablePath, headless: true,
    // WebGL on the software GL; no background connections; root cannot start
    // Chromium in its sandbox.
    args: ['--headless=new', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic', ...(process.getuid?.() === 0 ? ['--no-sandbox'] : [])],
  });
  const page = await browser.newPage();
  return {
    name: 'chromium',
    goto: (url) => page.goto(url),
    evaluate: (expression) => page.evaluate(expression),
    close: () => browser.close(),
  };
}

async function launchFirefox() {
  const executablePath = need(process.env.WB_FIREFOX || onPath('firefox-esr') || '/usr/bin/firefox-esr',
                              'no Firefox ESR (apt-get install firefox-esr)');
  let puppeteer;
  try { puppeteer = require('puppeteer-core'); } catch (e) { throw new EngineMissing('puppeteer-core is not installed (npm ci in tests/web)'); }
  const x = await startXvfb();
  try {
    const browser = await puppeteer.launch({
      browser: 'firefox', protocol: 'webDriverBiDi', executablePath, headless: false,
      env: { ...process.env, DISPLAY: x.display, MOZ_CRASHREPORTER_DISABLE: '1' },
      extraPrefsFirefox: { 'webgl.force-enabled': true, 'media.autoplay.default': 0 },
    });
    const page = await browser.newPage();
    return {
      name: 'firefox',
      goto: (url) => page.goto(url),
      evaluate: (expression) => page.evaluate(expression),
      close: async () => { await browser.close(); x.stop(); },
    };
  } catch (e) {
    x.stop();
    throw e;
  }
}

// --- W3C WebDriver over HTTP ---------------------------------------------------
function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
    s.on('error', reject);
  });
}

function request(port, method, what, body) {
  return new Promise((resolve, reject) => {
    const data = body === undefined ? null : Buffer.from(JSON.stringify(body));
    const req = http.request({ host: '127.0.0.1', port, method, path: what,
                               headers: data ? { 'Content-Type': 'application/json', 'Content-Length': data.length } : {} },
                             (res) => {
                               const parts = [];
                               res.on('data', (d) => parts.push(d));
                               res.on('end', () => {
                                 let answer;
                                 try { answer = JSON.parse(Buffer.concat(parts).toString('utf8')); } catch (e) { return reject(e); }
                                 if (answer.value && answer.value.error) reject(new Error(`${answer.value.error}: ${answer.value.message}`));
                                 else resolve(answer.value);
                               });
                             });
    req.on('error', reject);
    if (data) req.write(data);
    req.end();
  });
}

async function launchWebKit() {
  const driver = need(process.env.WB_WEBKIT_DRIVER || onPath('WebKitWebDriver') || '/usr/bin/WebKitWebDriver',
                      'no WebKitWebDriver (apt-get install webkit2gtk-driver)');
  need(kMiniBrowser, `no MiniBrowser at ${kMiniBrowser} (apt-get install webkit2gtk-driver)`);
  const x = await startXvfb();
  const port = await freePort();
  const child = spawn(driver, [`--port=${port}`], { stdio: 'ignore', env: { ...process.env, DISPLAY: x.display } });
  const stop = () => { child.kill(); x.stop(); };
  try {
    let session;
    for (let i = 0; i < 100 && !session; i++) {
      try {
        session = await request(port, 'POST', '/session', { capabilities: { alwaysMatch: {
          'webkitgtk:browserOptions': { binary: kMiniBrowser, args: ['--automation'] } } } });
      } catch (e) {
        if (!/ECONNREFUSED/.test(e.message)) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    if (!session) throw new Error('WebKitWebDriver did not answer');
    const base = `/session/${session.sessionId}`;
    await request(port, 'POST', `${base}/timeouts`, { script: 600000, pageLoad: 120000 });
    return {
      name: 'webkit',
      goto: (url) => request(port, 'POST', `${base}/url`, { url }),
      evaluate: async (expression) => {
        const answer = await request(port, 'POST', `${base}/execute/async`, {
          script: `const done = arguments[arguments.length - 1];
                   Promise.resolve().then(() => ${expression})
                     .then((value) => done({ value }), (e) => done({ error: String(e && e.stack || e) }));`,
          args: [] });
        if (answer.error) throw new Error(answer.error);
        return answer.value;
      },
      close: async () => {
        try { await request(port, 'DELETE', base); } catch (e) { /* the browser is gone already */ }
        stop();
      },
    };
  } catch (e) {
    stop();
    throw e;
  }
}

const launchers = { chromium: launchChromium, firefox: launchFirefox, webkit: launchWebKit };

async function launchEngine(name) {
  if (!launchers[name]) throw new Error(`no engine '${name}' (chromium, firefox, webkit)`);
  return launchers[name]();
}

module.exports = { launchEngine, EngineMissing, engineNames: Object.keys(launchers) };
