// Headless Chromium driven through the DevTools protocol over its debugging pipe (file
// descriptors 3 and 4, messages ended by a NUL byte): no WebSocket and no npm package,
// only Debian's chromium and Node.js.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// As root Chromium needs --no-sandbox; a fresh profile and no background traffic keep
// runs alike and off the network. WebGL runs on SwiftShader, the CPU renderer.
const flags = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--force-device-scale-factor=1', '--window-size=800,800', '--hide-scrollbars',
  '--remote-debugging-pipe',
];

export class Browser {
  static async launch(executable = 'chromium') {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-chromium-'));
    const child = spawn(executable, [...flags, `--user-data-dir=${profile}`, 'about:blank'],
                        { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    const { targetInfos } = await browser.send('Target.getTargets');
    let page = targetInfos.find(info => info.type === 'page');
    if (!page) page = { targetId: (await browser.send('Target.createTarget', { url: 'about:blank' })).targetId };
    const { sessionId } = await browser.send('Target.attachToTarget', { targetId: page.targetId, flatten: true });
    return { browser, page: new Page(browser, sessionId) };
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.next_id = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.stderr = '';
    let pending = '';
    child.stdio[4].on('data', chunk => {
      pending += chunk.toString('utf8');
      let end;
      while ((end = pending.indexOf('\0')) >= 0) {
        this.receive(JSON.parse(pending.slice(0, end)));
        pending = pending.slice(end + 1);
      }
    });
    child.stderr.on('data', chunk => { this.stderr = (this.stderr + chunk).slice(-4000); });
    child.on('exit', code => {
      for (const { reject } of this.waiting.values()) reject(new Error(`chromium exited (${code}): ${this.stderr}`));
      this.waiting.clear();
    });
  }

  receive(message) {
    if (message.id !== undefined) {
      const call = this.waiting.get(message.id);
      this.waiting.delete(message.id);
      if (!call) return;
      if (message.error) call.reject(new Error(`${call.method}: ${message.error.message}`));
      else call.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.next_id++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { method, resolve, reject });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async close() {
    const exited = new Promise(resolve => {
      if (this.child.exitCode !== null || this.child.signalCode !== null) resolve();
      else this.child.once('exit', resolve);
    });
    this.send('Browser.close').catch(() => {});
    const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
    await exited;
    clearTimeout(timer);
    fs.rmSync(this.profile, { recursive: true, force: true, maxRetries: 3 });
  }
}

export class Page {
  constructor(browser, sessionId) {
    this.browser = browser;
    this.sessionId = sessionId;
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // The value of a JavaScript expression in the page, promises awaited.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, awaitPromise: true, returnByValue: true });
    if (exceptionDetails) throw new Error(`in the page: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  async wait_for(expression, what, timeout_ms = 10000) {
    const end = Date.now() + timeout_ms;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await new Promise(resolve => setTimeout(resolve, 25));
    }
  }

  async navigate(url) {
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`cannot open ${url}: ${errorText}`);
    await this.wait_for('document.readyState === "complete"', 'the page to load');
  }

  // Two animation frames: a redraw asked for before the first has been drawn and shown.
  frames() { return this.evaluate('new Promise(r => requestAnimationFrame(() => requestAnimationFrame(r)))'); }

  async key(key) {
    const named = { Escape: ['Escape', 27] }[key];
    const [code, key_code] = named || [`Key${key.toUpperCase()}`, key.toUpperCase().charCodeAt(0)];
    const shifted = !named && key !== key.toLowerCase();
    const common = { key, code, windowsVirtualKeyCode: key_code, nativeVirtualKeyCode: key_code, modifiers: shifted ? 8 : 0 };
    await this.send('Input.dispatchKeyEvent', { type: 'keyDown', ...common, text: named ? undefined : key });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common });
  }

  async click(button, x, y) {
    const common = { x, y, button, clickCount: 1 };
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
    await this.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...common });
    await this.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...common });
  }

  // A PNG of a rectangle of the page as shown, one pixel per CSS pixel.
  async screenshot(clip) {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png', clip: { ...clip, scale: 1 } });
    return Buffer.from(data, 'base64');
  }
}
