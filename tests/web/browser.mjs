// Headless Chromium driven over the DevTools protocol: open a page, evaluate expressions in it.
import { spawn } from 'node:child_process'
import { mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'

export async function launch(chromium, extraFlags = []) {
  const profile = mkdtempSync(join(tmpdir(), 'vt-chromium-'))
  const args = ['--headless=new', '--no-sandbox', '--disable-gpu', '--no-first-run',
    '--no-default-browser-check', '--disable-background-timer-throttling',
    '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows',
    `--user-data-dir=${profile}`, '--remote-debugging-port=0', ...extraFlags, 'about:blank']
  // A process group of its own, so closing ends every helper process Chromium started.
  const proc = spawn(chromium, args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true })
  let stderr = ''
  const wsUrl = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('chromium did not start:\n' + stderr)), 30000)
    proc.stderr.on('data', (d) => {
      stderr += d
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(stderr)
      if (m) { clearTimeout(timer); resolve(m[1]) }
    })
    proc.on('exit', (code) => { clearTimeout(timer); reject(new Error(`chromium exited (${code}):\n${stderr}`)) })
  })
  const port = new URL(wsUrl).port
  const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json()
  const target = list.find((t) => t.type === 'page')
  const ws = new WebSocket(target.webSocketDebuggerUrl)
  await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = () => reject(new Error('no DevTools connection')) })
  let nextId = 1
  const pending = new Map()
  ws.onmessage = (m) => {
    const msg = JSON.parse(m.data)
    if (msg.id && pending.has(msg.id)) {
      const { resolve, reject } = pending.get(msg.id)
      pending.delete(msg.id)
      if (msg.error) reject(new Error(msg.error.message)); else resolve(msg.result)
    }
  }
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++
    pending.set(id, { resolve, reject })
    ws.send(JSON.stringify({ id, method, params }))
  })
  const page = {
    send,
    async open(url) { await send('Page.enable'); await send('Page.navigate', { url }) },
    async evaluate(expression) {
      const r = await send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true })
      if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.text} ${JSON.stringify(r.exceptionDetails.exception && r.exceptionDetails.exception.description)}`)
      return r.result.value
    },
    // Waits until the page's state is one of states (or the time runs out) and returns it.
    async waitState(states, seconds) {
      const end = Date.now() + seconds * 1000
      for (;;) {
        const s = await page.evaluate('window.vtPage ? vtPage.state : "loading"').catch(() => 'loading')
        if (states.includes(s) || Date.now() > end) return s
        await new Promise((r) => setTimeout(r, 200))
      }
    },
    async screenshot() {
      const r = await send('Page.captureScreenshot', { format: 'png' })
      return Buffer.from(r.data, 'base64')
    },
    async close() {
      ws.close()
      const exited = new Promise((r) => { if (proc.exitCode !== null) r(); else proc.on('exit', r) })
      try { process.kill(-proc.pid, 'SIGTERM') } catch (e) { /* already gone */ }
      await exited
      // Helpers may still be writing the profile for a moment after the browser has gone.
      for (let attempt = 0; ; ++attempt) {
        try { rmSync(profile, { recursive: true, force: true }); break } catch (e) {
          if (attempt === 20) throw e
          await new Promise((r) => setTimeout(r, 100))
        }
      }
    },
  }
  return page
}
