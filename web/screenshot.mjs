// docs/web-page.png: the page in headless Chromium, the example posed as in
// docs/screenshot.png (base -40, joint 1 +30, joint 2 -40) with the page's own keys and clicks.
//   node web/screenshot.mjs [PAGE_DIR] [OUT.png]      (default build/web and docs/web-page.png)
import fs from 'node:fs';

import { serve } from './serve.mjs';
import { Browser } from './tests/browser.mjs';

const folder = process.argv[2] || 'build/web';
const out = process.argv[3] || 'docs/web-page.png';
const margin = 24;

const server = await serve(folder);
const { browser, page } = await Browser.launch();
try {
  await page.navigate(`http://127.0.0.1:${server.address().port}/`);
  await page.wait_for('window.quorvane && quorvane.first_frame', 'the first frame');
  for (const key of ['l', 'l', 'l', 'l', 'u', 'u', 'u']) await page.key(key);
  const box = await page.evaluate(`(() => { const c = document.getElementById('canvas').getBoundingClientRect();
    const m = document.querySelector('main').getBoundingClientRect();
    return { canvas: [c.left + c.width / 2, c.top + c.height / 2], page: [m.left, m.top, m.right, m.bottom] }; })()`);
  for (let k = 0; k < 4; ++k) await page.click('right', ...box.canvas);
  await page.frames();
  const [left, top, , bottom] = box.page;
  const width = await page.evaluate(`document.getElementById('controls').scrollWidth`);
  fs.writeFileSync(out, await page.screenshot({ x: left - margin, y: top - margin, width: width + 2 * margin,
                                                 height: bottom - top + 2 * margin }));
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  server.close();
}
