// The page in headless Chromium, checked against the native programs: its canvas against
// quorvane-model render, its refusals against the viewer's own line. One case a run:
//   node page_test.mjs CASE --page DIR --tool QUORVANE_MODEL --viewer QUORVANE
//                           --example ROBOT_DAT --scratch DIR [--chromium PROGRAM]
// Cases: size, rest, pose, open_files, gallery, escape.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { serve } from '../serve.mjs';
import { Browser } from './browser.mjs';
import { read_png, share_within } from './png.mjs';

// The canvas is the window: at least 97% of its pixels within 16 levels of render's.
const tolerance = 16;
const required_share = 0.97;
const page_budget_bytes = 1000000;

const options = {};
const [test_case, ...rest] = process.argv.slice(2);
for (let k = 0; k + 1 < rest.length; k += 2) options[rest[k].replace(/^--/, '')] = rest[k + 1];
for (const needed of ['page', 'tool', 'viewer', 'example', 'scratch']) {
  if (!options[needed]) throw new Error(`--${needed} is missing`);
  options[needed] = path.resolve(options[needed]);
}
fs.rmSync(options.scratch, { recursive: true, force: true });
fs.mkdirSync(options.scratch, { recursive: true });
const scratch = (name) => path.join(options.scratch, name);

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// ---- The native side ------------------------------------------------------------------

function render(model, pose) {
  const out = scratch(`render-${path.basename(model, '.dat')}-${pose.join('_')}.png`);
  const run = spawnSync(options.tool, ['render', model, '-o', out, '--pose', pose.join(',')], { encoding: 'utf8' });
  check(run.status === 0, `quorvane-model render ${model} failed: ${run.stdout}${run.stderr}`);
  return read_png(fs.readFileSync(out));
}

// The line the desktop viewer prints when it starts on a model file it refuses. It
// reads the model before it opens a display, so it needs none.
function viewer_refusal(model_text) {
  const folder = fs.mkdtempSync(scratch('viewer-'));
  fs.writeFileSync(path.join(folder, 'robot.dat'), model_text);
  const run = spawnSync(options.viewer, [], { cwd: folder, encoding: 'utf8', env: { ...process.env, DISPLAY: '' } });
  const line = (run.stdout || '').trimEnd();
  check(run.status === 1 && /^robot\.dat:\d+: /.test(line),
        `the viewer should refuse this model, but said "${line}" with status ${run.status} ${run.error || ''}`);
  return line;
}

// The example cut off half way: a file the reader refuses, at a line of its own.
const example_text = fs.readFileSync(options.example, 'utf8');
const truncated_text = example_text.slice(0, example_text.lastIndexOf('\n', example_text.length / 2) + 1);

// ---- The page ---------------------------------------------------------------------------

// A copy of the page folder, with models of the tests' own beside the page's.
function site(extra_models = {}) {
  const folder = scratch('site');
  fs.cpSync(options.page, folder, { recursive: true });
  for (const [name, text] of Object.entries(extra_models)) fs.writeFileSync(path.join(folder, name), text);
  return folder;
}

async function with_page(folder, body) {
  const server = await serve(folder);
  const { browser, page } = await Browser.launch(options.chromium || 'chromium');
  try {
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    page.base = `http://127.0.0.1:${server.address().port}/`;
    await body(page);
  } finally {
    await browser.close();
    server.close();
  }
}

// Opens the page and waits for the viewer's first frame, or for it to stop.
async function open(page, query = '') {
  await page.navigate(page.base + query);
  await page.wait_for('window.quorvane && (quorvane.first_frame !== null || quorvane.stopped !== null)',
                      'the first frame');
  await page.frames();
}

async function canvas_box(page) {
  return page.evaluate(`(() => {
    const box = document.getElementById('canvas').getBoundingClientRect();
    return { x: box.left + scrollX, y: box.top + scrollY, width: box.width, height: box.height };
  })()`);
}

async function canvas_picture(page) {
  await page.frames();
  const shot = await page.screenshot(await canvas_box(page));
  page.last_shot = shot;
  return read_png(shot);
}

const percent = share => `${(100 * share).toFixed(2)}%`;

// The canvas shows model at pose as render draws it. A pose one step off on a joint can
// still agree on 97% of the pixels, so it must also agree better with this pose than
// with any pose one step away from it.
async function expect_pose(page, model, pose, what) {
  const actual = await canvas_picture(page);
  const share = share_within(actual, render(model, pose), tolerance);
  console.log(`${what}: ${percent(share)} of pixels within ${tolerance} levels of render --pose ${pose}`);
  const fail = (message) => {
    const saved = scratch(`${what.replace(/[^A-Za-z0-9]+/g, '-')}.png`);
    fs.writeFileSync(saved, page.last_shot);
    throw new Error(`${what}: ${message}; the page's canvas is ${saved}`);
  };
  if (share < required_share) fail(`only ${percent(share)} of pixels agree, not ${percent(required_share)}`);
  for (let joint = 0; joint < 3; ++joint)
    for (const step of [-10, 10]) {
      const near = pose.map((angle, k) => (k === joint ? angle + step : angle));
      const other = share_within(actual, render(model, near), tolerance);
      if (other >= share) fail(`it agrees with pose ${near} (${percent(other)}) as well as with ${pose}`);
    }
}

const text_of = (page, id) => page.evaluate(`document.getElementById('${id}').textContent`);

async function canvas_centre(page) {
  const box = await canvas_box(page);
  return [box.x + box.width / 2, box.y + box.height / 2];
}

// A file dropped on the page, as a browser delivers one.
function drop(page, name, text) {
  return page.evaluate(`(() => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([${JSON.stringify(text)}], ${JSON.stringify(name)}));
    document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  })()`);
}

// A file dropped or chosen with the picker, and read.
async function offer_file(page, how, name, text) {
  const before = await page.evaluate('quorvane.files_opened');
  if (how === 'drop') {
    await drop(page, name, text);
  } else {
    const file = scratch(name);
    fs.writeFileSync(file, text);
    const { root } = await page.send('DOM.getDocument');
    const { nodeId } = await page.send('DOM.querySelector', { nodeId: root.nodeId, selector: '#picker' });
    await page.send('DOM.setFileInputFiles', { nodeId, files: [file] });
  }
  await page.wait_for(`quorvane.files_opened > ${before}`, `${name} to be read`);
}

// ---- The cases --------------------------------------------------------------------------

const cases = {
  // The folder is small enough to publish anywhere, and holds what index.html loads.
  async size() {
    let total = 0;
    for (const name of fs.readdirSync(options.page)) total += fs.statSync(path.join(options.page, name)).size;
    console.log(`the page's files: ${total} bytes`);
    check(total < page_budget_bytes, `the page's files total ${total} bytes, over ${page_budget_bytes}`);
    const html = fs.readFileSync(path.join(options.page, 'index.html'), 'utf8');
    for (const [, name] of html.matchAll(/src="([^"]+)"/g))
      check(fs.existsSync(path.join(options.page, name)), `index.html loads ${name}, which is not in the folder`);
  },

  // The example at rest, on a canvas the window's size.
  async rest() {
    await with_page(site(), async page => {
      await open(page);
      const size = await page.evaluate(`(() => { const c = document.getElementById('canvas');
        return [c.width, c.height, c.clientWidth, c.clientHeight]; })()`);
      check(size.join() === '400,400,400,400', `the canvas is ${size}, not 400 x 400 pixels shown at 400 x 400`);
      await expect_pose(page, options.example, [0, 0, 0], 'the example at rest');
    });
  },

  // Keys and clicks pose the arm as in the window; an upper-case key, the wheel and a
  // click beside the canvas change nothing.
  async pose() {
    await with_page(site(), async page => {
      await open(page);
      for (const key of ['u', 'u', 'u', 'r', 'r', 'U']) await page.key(key);
      const [x, y] = await canvas_centre(page);
      for (let k = 0; k < 4; ++k) await page.click('left', x, y);
      await page.click('left', x, y + 260);  // below the canvas, on the page
      await page.send('Input.dispatchMouseEvent', { type: 'mouseWheel', x, y, deltaX: 0, deltaY: 120 });
      await expect_pose(page, options.example, [20, 30, 40], 'after u u u r r and four left clicks');
      await page.click('right', x, y);
      await page.click('middle', x, y);
      await expect_pose(page, options.example, [30, 30, 30], 'after a right and a middle click');
    });
  },

  // Other models from the picker and by dropping: a refused one leaves model and pose as
  // they were and shows the viewer's own line; an accepted one starts at rest.
  async open_files() {
    const kr5 = path.join(options.page, 'kr5.dat');
    const refusal = viewer_refusal(truncated_text);
    const steps = [
      { how: 'drop', name: 'cut-off.dat', text: truncated_text, message: refusal, model: options.example, pose: [10, 0, 0] },
      { how: 'picker', name: 'kr5.dat', text: fs.readFileSync(kr5, 'utf8'), message: '', model: kr5, pose: [0, 0, 0] },
      { how: 'picker', name: 'cut-off.dat', text: truncated_text, message: refusal, model: kr5, pose: [0, 0, 0] },
      { how: 'drop', name: 'arm.dat', text: example_text, message: '', model: options.example, pose: [0, 0, 0] },
    ];
    await with_page(site(), async page => {
      await open(page);
      await page.key('r');
      for (const step of steps) {
        await offer_file(page, step.how, step.name, step.text);
        const what = `${step.name} by ${step.how}`;
        const message = await text_of(page, 'message');
        check(message === step.message, `${what}: the page says "${message}", not "${step.message}"`);
        await expect_pose(page, step.model, step.pose, what);
      }
    });
  },

  // ?model=NAME opens a model beside the page; a name that is not one, a missing file or
  // a refused file stop the viewer with one line, as a bad robot.dat stops the program.
  async gallery() {
    const refusal = viewer_refusal(truncated_text);
    const folder = site({ 'cut-off.dat': truncated_text });
    const kr5 = path.join(folder, 'kr5.dat');
    const table = [
      { query: '?model=kr5', model: kr5 },
      { query: '?model=kr5.dat', model: kr5 },
      { query: '?model=robot', model: options.example },
      { query: '?model=cut-off', message: refusal },
      { query: '?model=absent', message: 'cannot open absent.dat!' },
      { query: '?model=..%2Fkr5', message: '?model=../kr5: not the name of a model beside this page' },
      { query: '?model=https://example.org/arm', message: '?model=https://example.org/arm: not the name of a model beside this page' },
    ];
    await with_page(folder, async page => {
      for (const row of table) {
        await open(page, row.query);
        const [message, stopped] = [await text_of(page, 'message'), await page.evaluate('quorvane.stopped')];
        if (row.model) {
          check(stopped === null && message === '', `${row.query}: stopped ${stopped} with "${message}"`);
          await expect_pose(page, row.model, [0, 0, 0], row.query);
        } else {
          check(stopped === 1, `${row.query}: the viewer should stop with status 1, not ${stopped}`);
          check(message === row.message, `${row.query}: the page says "${message}", not "${row.message}"`);
        }
      }
    });
  },

  // Escape ends the viewer with status 0: the page says so and how to start again, and
  // keys, clicks and files do nothing after it.
  async escape() {
    await with_page(site(), async page => {
      await open(page);
      await page.key('u');
      const before = await canvas_picture(page);
      await page.key('Escape');
      await page.wait_for('quorvane.stopped !== null', 'the viewer to stop');
      check(await page.evaluate('quorvane.stopped') === 0, 'Escape should end the viewer with status 0');
      const note = await text_of(page, 'stopped');
      check(/stopped/.test(note) && /start it again/i.test(note), `after Escape the page says "${note}"`);
      const [x, y] = await canvas_centre(page);
      for (const key of ['u', 'r']) await page.key(key);
      await page.click('left', x, y);
      await drop(page, 'arm.dat', example_text);
      // The canvas is dimmed once stopped; undimmed, it still shows the last frame.
      await page.evaluate(`document.getElementById('canvas').classList.remove('stopped')`);
      const after = await canvas_picture(page);
      check(share_within(after, before, 0) === 1, 'the canvas changed after Escape');
      check(await page.evaluate('quorvane.files_opened') === 0, 'a file was read after Escape');
    });
  },
};

if (!cases[test_case]) throw new Error(`no case "${test_case}"; the cases are ${Object.keys(cases).join(', ')}`);
await cases[test_case]();
console.log(`${test_case}: passed`);
