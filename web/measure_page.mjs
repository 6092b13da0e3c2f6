// Measures the page: its files' size, and the time from navigation start to the end of
// the viewer's first frame in headless Chromium, served from this machine.
//   node web/measure_page.mjs [PAGE_DIR] [LOADS]      (default build/web and 21)
// Each load is a first visit (the browser's cache is off); the first load of a freshly
// started browser is timed apart, five times, since it also starts the renderer.
import fs from 'node:fs';
import path from 'node:path';

import { serve } from './serve.mjs';
import { Browser } from './tests/browser.mjs';

const folder = process.argv[2] || 'build/web';
const loads = Number(process.argv[3] || 21);
const fresh_starts = 5;

let total = 0;
for (const name of fs.readdirSync(folder).sort()) {
  const size = fs.statSync(path.join(folder, name)).size;
  total += size;
  console.log(`${name.padEnd(16)} ${String(size).padStart(8)} bytes`);
}
console.log(`${'total'.padEnd(16)} ${String(total).padStart(8)} bytes`);

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const summary = values => `median ${median(values).toFixed(0)} ms, min ${Math.min(...values).toFixed(0)}, max ${Math.max(...values).toFixed(0)}`;

async function first_frame(page, url) {
  await page.navigate(url);
  return page.wait_for('window.quorvane && quorvane.first_frame', 'the first frame');
}

const server = await serve(folder);
const url = `http://127.0.0.1:${server.address().port}/`;
try {
  const fresh = [];
  for (let k = 0; k < fresh_starts; ++k) {
    const { browser, page } = await Browser.launch();
    await page.send('Network.enable');
    await page.send('Network.setCacheDisabled', { cacheDisabled: true });
    fresh.push(await first_frame(page, url));
    await browser.close();
  }
  console.log(`first frame, first load in a fresh browser (${fresh_starts}): ${summary(fresh)}`);

  const { browser, page } = await Browser.launch();
  await page.send('Network.enable');
  await page.send('Network.setCacheDisabled', { cacheDisabled: true });
  await first_frame(page, url);  // the renderer started
  const times = [];
  for (let k = 0; k < loads; ++k) times.push(await first_frame(page, url));
  console.log(`first frame, later loads without cache (${loads}): ${summary(times)}`);
  await browser.close();
} finally {
  server.close();
}
