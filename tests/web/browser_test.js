// Plays the web build in the installed Chromium, as a phone's player would: the loading screen
// reaches the home screen, Play opens the map, level 1's button its popup and the popup's Play
// the level; swaps are made by touch events on the canvas, following the game's hint, until the
// level is won; a reload of the page keeps the stars. The page's test hook (window.tangberry)
// answers with the headless driver's dump.
//
// Usage: node tests/web/browser_test.js [--shots DIR] [--frames]
//   --shots DIR  writes pictures of the page to DIR (web_home.png, web_map.png, web_level.png,
//                web_win.png)
//   --frames     measures the frame time on the map and in play, and prints it
// Exit status 0 when every check held, 1 otherwise.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const site = path.resolve(__dirname, '../../build-web/site');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const args = process.argv.slice(2);
const shotsAt = args.indexOf('--shots');
const shots = shotsAt >= 0 ? path.resolve(args[shotsAt + 1]) : null;
const measureFrames = args.includes('--frames');

const kTypes = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                 '.svg': 'image/svg+xml', '.data': 'application/octet-stream' };

// The built folder, as any static web server would serve it.
function serve() {
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(site, path.normalize(name));
    if (!file.startsWith(site + path.sep)) {
      res.writeHead(403);
      res.end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok    ' : 'FAIL  ') + what);
  if (!ok) failures.push(what);
  return ok;
}

async function waitFor(page, what, predicate, seconds, arg) {
  try {
    await page.waitForFunction(predicate, { timeout: seconds * 1000, polling: 100 }, arg);
    return true;
  } catch (e) {
    const state = await page.evaluate(() => {
      try {
        const d = window.tangberry.dump();
        return { scene: d.scene, popup: d.popup, buttons: d.buttons, state: d.state };
      } catch (err) {
        return String(err);
      }
    });
    check(false, what + ' (after ' + seconds + ' s: ' + JSON.stringify(state) + ')');
    return false;
  }
}

const dump = (page) => page.evaluate(() => window.tangberry.dump());

async function shot(page, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, name) });
}

// A tap on a button of the open screen, by the name the driver gives it.
async function tapButton(page, name) {
  const at = await page.evaluate((n) => window.tangberry.button(n), name);
  if (!check(at !== null, 'the button "' + name + '" is on the screen')) return false;
  await page.touchscreen.tap(at.x, at.y);
  return true;
}

// Presses on a cell, slides onto the other and lets go, with real touch events.
async function swapByTouch(page, from, to) {
  const a = await page.evaluate((c) => window.tangberry.cell(c[0], c[1]), from);
  const b = await page.evaluate((c) => window.tangberry.cell(c[0], c[1]), to);
  if (!a || !b) return false;
  await page.touchscreen.touchStart(a.x, a.y);
  await page.touchscreen.touchMove((a.x + b.x) / 2, (a.y + b.y) / 2);
  await page.touchscreen.touchMove(b.x, b.y);
  await page.touchscreen.touchEnd();
  return true;
}

async function frameTime(page, seconds) {
  await page.evaluate(() => window.tangberry.resetStats());
  await new Promise((r) => setTimeout(r, seconds * 1000));
  return page.evaluate(() => window.tangberry.stats());
}

// The swap to make: while the first level's introduction is up, the two cells its highlight
// blinks between; else the hint the game shows.
async function nextSwap(page, state) {
  if (!state.introduction) return state.hint || null;
  const seen = [];
  for (let i = 0; i < 30 && seen.length < 2; ++i) {
    const intro = (await dump(page)).introduction;
    if (!intro || !intro.highlight) return null;
    if (!seen.some((c) => c[0] === intro.highlight[0] && c[1] === intro.highlight[1]))
      seen.push(intro.highlight);
    await new Promise((r) => setTimeout(r, 100));
  }
  return seen.length === 2 ? seen : null;
}

// Taps through the introduction's pages until it asks for a swap (or is gone).
async function readIntroduction(page) {
  for (let i = 0; i < 20; ++i) {
    const state = await dump(page);
    if (!state.introduction || !state.buttons.includes('introduce')) return;
    await tapButton(page, 'introduce');
    await new Promise((r) => setTimeout(r, 400));
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    console.error('browser test: ' + site + ' is missing; run scripts/web first');
    return 2;
  }
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/?seed=1';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tangberry-chromium-'));
  const flags = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                 '--disable-background-networking', '--disable-component-update', '--disable-sync',
                 '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args: flags,
                                           userDataDir: profile });
  const errors = [];
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => errors.push(e.message));
    page.on('framenavigated', (f) => console.log('      page at ' + f.url()));
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      if (process.env.TANGBERRY_WEB_VERBOSE) console.log('      console: ' + m.text());
    });
    page.on('error', (e) => console.log('      the page crashed: ' + e.message));
    // A mid-range phone's screen in portrait.
    await page.setViewport({ width: 405, height: 720, deviceScaleFactor: 2, isMobile: true,
                             hasTouch: true });
    const started = Date.now();
    await page.goto(url);
    if (!await waitFor(page, 'the loading screen reaches the home screen',
                       () => window.tangberry && window.tangberry.started &&
                             window.tangberry.dump().scene === 'Home', 60))
      return 1;
    console.log('      home screen after ' + ((Date.now() - started) / 1000).toFixed(1) + ' s');
    await new Promise((r) => setTimeout(r, 500));
    await shot(page, 'web_home.png');

    await tapButton(page, 'play');
    if (!await waitFor(page, 'Play opens the map', () => window.tangberry.dump().scene === 'MapLevel', 30))
      return 1;
    await waitFor(page, 'the map takes taps', () => window.tangberry.button('level1') !== null, 10);
    await new Promise((r) => setTimeout(r, 800));
    await shot(page, 'web_map.png');
    if (measureFrames) console.log('      frame time on the map: ' + JSON.stringify(await frameTime(page, 4)));

    await tapButton(page, 'level1');
    if (!await waitFor(page, 'level 1 opens its popup', () => window.tangberry.dump().popup !== null, 10))
      return 1;
    const popup = await dump(page);
    const play = popup.buttons.find((b) => /play/i.test(b));
    if (!check(play !== undefined, 'the popup has a Play button (' + popup.buttons.join(', ') + ')'))
      return 1;
    await new Promise((r) => setTimeout(r, 600));
    await tapButton(page, play);
    if (!await waitFor(page, 'the popup\'s Play opens level 1',
                       () => window.tangberry.dump().scene === 'GamePlay', 30))
      return 1;
    if (!await waitFor(page, 'the board comes to rest',
                       () => window.tangberry.settled() && window.tangberry.dump().state === 'PLAYING',
                       30))
      return 1;

    // A first visit opens level 1 with its introduction, which ends with the swap it asks for:
    // made by touch, counted and scored.
    let state = await dump(page);
    check(state.level === 1, 'level 1 is in play');
    if (!await waitFor(page, 'level 1 opens with its introduction',
                       () => window.tangberry.dump().introduction !== undefined, 20))
      return 1;
    let swap = null;
    const introWait = Date.now();
    while (!(swap = await nextSwap(page, state)) && Date.now() - introWait < 20000) {
      await readIntroduction(page);
      await new Promise((r) => setTimeout(r, 250));
      state = await dump(page);
    }
    if (!check(swap !== null, 'the introduction points at a swap (' +
                              JSON.stringify(state.introduction) + ')'))
      return 1;
    await shot(page, 'web_level.png');
    state = await dump(page);
    const before = state;
    console.log('      swap ' + JSON.stringify(swap));
    await swapByTouch(page, swap[0], swap[1]);
    await waitFor(page, 'the swap is taken',
                  (moves) => window.tangberry.dump().moves !== moves, 10, before.moves);
    await waitFor(page, 'the board settles after the swap', () => window.tangberry.settled(), 30);
    state = await dump(page);
    check(state.moves === before.moves - 1,
          'the swap used a move (' + before.moves + ' -> ' + state.moves + ')');
    check(state.score > before.score, 'the swap scored (' + before.score + ' -> ' + state.score + ')');
    if (measureFrames)
      console.log('      frame time in play, at rest: ' + JSON.stringify(await frameTime(page, 4)));

    // On to the win, the way the game hints.
    await page.evaluate(() => window.tangberry.resetStats());
    for (let move = 0; move < 60; ++move) {
      state = await dump(page);
      if (state.win || state.popup !== null || state.state !== 'PLAYING') break;
      await readIntroduction(page);
      const next = await nextSwap(page, await dump(page));
      if (!next) {
        await new Promise((r) => setTimeout(r, 250));
        continue;
      }
      await swapByTouch(page, next[0], next[1]);
      await page.waitForFunction((moves) => window.tangberry.dump().moves !== moves ||
                                            window.tangberry.dump().state !== 'PLAYING',
                                 { timeout: 10000, polling: 100 }, state.moves).catch(() => {});
      await page.waitForFunction(() => window.tangberry.settled(), { timeout: 60000, polling: 100 })
        .catch(() => {});
    }
    if (!await waitFor(page, 'level 1 is won and its popup shown',
                       () => window.tangberry.dump().popup === 'win' ||
                             (window.tangberry.dump().win && window.tangberry.settled()), 90))
      return 1;
    if (measureFrames)
      console.log('      frame time playing to the win: ' +
                  JSON.stringify(await page.evaluate(() => window.tangberry.stats())));
    state = await dump(page);
    const stars = state.stars;
    check(stars >= 1, 'the win earned stars (' + stars + ')');
    await new Promise((r) => setTimeout(r, 1500));
    await shot(page, 'web_win.png');

    // A reload keeps what was won.
    const stored = await page.evaluate(() => window.localStorage.getItem('tangberry.prefs'));
    check(stored !== null && stored.length > 2, 'the progress is in the page\'s storage');
    await page.reload();
    if (!await waitFor(page, 'the reloaded page reaches the home screen',
                       () => window.tangberry && window.tangberry.started &&
                             window.tangberry.dump().scene === 'Home', 60))
      return 1;
    await tapButton(page, 'play');
    if (!await waitFor(page, 'Play opens the map again',
                       () => window.tangberry.dump().scene === 'MapLevel', 30))
      return 1;
    state = await dump(page);
    const level1 = (state.levels || []).find((l) => l.number === 1);
    const level2 = (state.levels || []).find((l) => l.number === 2);
    check(level1 && level1.stars === stars, 'after the reload level 1 keeps its ' + stars + ' stars');
    check(level2 && level2.open, 'after the reload level 2 is open');

    // The back key: Escape on the map asks whether to leave; No keeps the player on the map.
    const onMap = (await dump(page)).buttons.join(',');
    await page.keyboard.press('Escape');
    await waitFor(page, 'Escape on the map asks whether to leave',
                  (was) => window.tangberry.dump().buttons.join(',') !== was, 10, onMap);
    const asked = await dump(page);
    check(asked.buttons.some((b) => /yes|quit|leave/i.test(b)),
          'the question can be answered (' + asked.buttons.join(', ') + ')');
    await new Promise((r) => setTimeout(r, 600));
    await tapButton(page, 'quit_no');
    await waitFor(page, 'No closes the question',
                  (was) => window.tangberry.dump().buttons.join(',') === was, 10, onMap);

    // A damaged store never stops the game: it is kept aside and play starts afresh.
    const damaged = '{"coins": 12, "level';
    await page.evaluate((text) => window.localStorage.setItem('tangberry.prefs', text), damaged);
    await page.reload();
    if (!await waitFor(page, 'with a damaged store the page still reaches the home screen',
                       () => window.tangberry && window.tangberry.started &&
                             window.tangberry.dump().scene === 'Home', 60))
      return 1;
    const kept = await page.evaluate(() => {
      const out = {};
      for (let i = 0; i < window.localStorage.length; ++i) {
        const key = window.localStorage.key(i);
        out[key] = window.localStorage.getItem(key);
      }
      return out;
    });
    const aside = Object.keys(kept).filter((k) => k.startsWith('tangberry.prefs.damaged-'));
    check(aside.length === 1 && kept[aside[0]] === damaged,
          'the damaged store is kept aside (' + aside.join(', ') + ')');
    check(kept['tangberry.prefs'] !== damaged, 'the damaged store is replaced');

    // A browser that keeps no data for the page: the game plays on without saving.
    const closedPage = await browser.newPage();
    closedPage.on('pageerror', (e) => errors.push(e.message));
    await closedPage.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'localStorage', {
        get() {
          throw new DOMException('The page may keep no data', 'SecurityError');
        },
      });
    });
    await closedPage.setViewport({ width: 405, height: 720, deviceScaleFactor: 1, isMobile: true,
                                   hasTouch: true });
    await closedPage.goto(url);
    if (await waitFor(closedPage, 'without storage the page still reaches the home screen',
                      () => window.tangberry && window.tangberry.started &&
                            window.tangberry.dump().scene === 'Home', 60)) {
      await tapButton(closedPage, 'play');
      await waitFor(closedPage, 'without storage Play still opens the map',
                    () => window.tangberry.dump().scene === 'MapLevel', 30);
    }
    await closedPage.close();
    check(errors.length === 0, 'the page reported no errors' + (errors.length ? ': ' + errors.join(' | ') : ''));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  return failures.length === 0 ? 0 : 1;
}

main().then((status) => {
  if (failures.length) console.log('browser test: ' + failures.length + ' check(s) failed');
  else if (status === 0) console.log('browser test: passed');
  process.exit(status);
}, (e) => {
  console.error('browser test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
