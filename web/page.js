// The show's page: loads the WebAssembly program and its packaged data tree, decodes the
// tree's JPEG pictures for it, plays the module in an AudioWorklet (chiptune3) and puts every
// frame the program hands over on the canvas.
//
//   (no parameters)  a start button; the show plays with its music
//   ?from=T          the show starts at show time T (seconds)
//   ?still=T         the frame at show time T on the stepped clock, without sound
//   ?bench           every frame of the show as fast as it renders; frame times in the log
//   ?autoplay        starts without the button where the browser allows sound without a click
import { ChiptuneJsPlayer } from './chiptune3/chiptune3.js'

const params = new URLSearchParams(location.search)
const $ = (id) => document.getElementById(id)
const canvas = $('screen')
const context2d = canvas.getContext('2d')
const stage = $('stage')

// The soundtrack's master gain in the native player (300 millibel), as a linear factor.
const kMusicGain = Math.pow(10, 300 / 2000)

let audio = null      // the AudioContext
let player = null     // the chiptune3 player
let moduleBytes = null
let lead = null       // context time minus song time: when the song's samples are rendered
let startAt = 0
let image = null
let lastStatus = ''

function seconds(name) {
  const text = params.get(name)
  if (text === null) return null
  const v = Number(text)
  if (text.trim() === '' || !Number.isFinite(v) || v < 0 || v > 36000) {
    showError(`?${name}= wants seconds from 0 to 36000, got "${text}"`)
    return NaN
  }
  return v
}

function log(text) {
  const el = $('log')
  el.parentElement.hidden = false
  el.textContent += text + '\n'
  console.log(text)
}

function showError(message) {
  const el = $('error')
  el.hidden = false
  el.textContent = message
  $('start').hidden = true
  vtPage.state = 'error'
  vtPage.error = message
  console.error(message)
}

// The calls the program makes (src/platform/web/PageBridge.cpp).
const vtPage = {
  state: 'loading',   // loading, ready (waiting for start), playing, done, error
  error: null,
  finishedHow: null,
  positions: [],      // [show time, order, row] of every live frame
  bench: [],          // the benchmark's lines
  audio: null,        // for tests: the AudioContext, once started
  lastReport: null,   // for tests: the player's last [song seconds, context time it arrived]

  present(ptr, width, height) {
    if (!image || image.width !== width || image.height !== height) {
      image = context2d.createImageData(width, height)
      canvas.width = width
      canvas.height = height
      fitCanvas()
    }
    image.data.set(Module.HEAPU8.subarray(ptr, ptr + width * height * 4))
    context2d.putImageData(image, 0, 0)
  },
  musicLoad(bytes) { moduleBytes = bytes },
  musicPlay(t) {
    lead = null
    startAt = t
    player.play(moduleBytes.buffer.slice(0))
    if (t > 0) player.setPos(t)
  },
  musicStop() { if (player) player.stop() },
  heardSeconds() {
    if (lead === null) return -1
    return heardContextTime() - lead
  },
  status(text) {
    lastStatus = text
    $('status').textContent = text
  },
  position(t, order, row) {
    if (vtPage.positions.length < 20000) vtPage.positions.push([t, order, row])
  },
  finished(how) {
    vtPage.finishedHow = how
    if (how === 2) { showError(lastStatus); return }
    vtPage.state = 'done'
    if (how === 0 || how === 1) {
      const b = $('start')
      b.textContent = '\u21BB Watch again'
      b.hidden = false
      b.onclick = () => location.reload()
    }
  },
  // The canvas's frame as base64 RGBA bytes, for tests.
  frameBase64() {
    const ptr = Module._vt_frame_rgba(), n = Module._vt_frame_bytes()
    const bytes = Module.HEAPU8.subarray(ptr, ptr + n)
    let s = ''
    for (let i = 0; i < n; i += 0x8000) s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000))
    return btoa(s)
  },
}
window.vtPage = vtPage

// The context time whose sound is reaching the speakers now.
function heardContextTime() {
  const stamp = audio.getOutputTimestamp ? audio.getOutputTimestamp() : null
  if (stamp && stamp.contextTime > 0) return stamp.contextTime
  return Math.max(0, audio.currentTime - (audio.outputLatency || audio.baseLatency || 0))
}

// The biggest whole-pixel scale of the 512 x 384 display that fits.
function fitCanvas() {
  const full = document.fullscreenElement === stage
  const roomW = full ? window.innerWidth : Math.min(window.innerWidth - 24, 1536)
  const roomH = full ? window.innerHeight : window.innerHeight - 120
  const scale = Math.max(1, Math.floor(Math.min(roomW / canvas.width, roomH / canvas.height)))
  canvas.style.width = canvas.width * scale + 'px'
  canvas.style.height = canvas.height * scale + 'px'
}
window.addEventListener('resize', fitCanvas)
document.addEventListener('fullscreenchange', fitCanvas)
$('fullscreen').onclick = () => {
  if (!stage.requestFullscreen) { showError('This browser cannot show the page full screen.'); return }
  stage.requestFullscreen().catch((e) => showError('Full screen was refused: ' + e.message))
}
fitCanvas()

window.addEventListener('error', (e) => {
  const text = String(e.message || e)
  showError(/vellatrox\.data/.test(text) ? `The show's data package could not be loaded (${text}).` : text)
})
window.addEventListener('unhandledrejection', (e) => showError(String(e.reason && e.reason.message || e.reason)))

// One JPEG file of the data tree as the browser decodes it: width, height and RGBA bytes.
async function decodeJpeg(path) {
  const blob = new Blob([Module.FS.readFile(path)], { type: 'image/jpeg' })
  const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' })
  const c = new OffscreenCanvas(bitmap.width, bitmap.height)
  const g = c.getContext('2d')
  g.drawImage(bitmap, 0, 0)
  const picture = { width: bitmap.width, height: bitmap.height, rgba: g.getImageData(0, 0, bitmap.width, bitmap.height).data }
  bitmap.close()
  return picture
}

function jpegFiles() {
  const names = []
  const walk = (dir) => {
    for (const entry of Module.FS.readdir(dir)) {
      if (entry === '.' || entry === '..') continue
      const path = dir + '/' + entry
      if (Module.FS.isDir(Module.FS.stat(path).mode)) walk(path)
      else if (/\.jpg$/i.test(entry)) names.push(path)
    }
  }
  walk('/data')
  return names
}

// Every JPEG of the data tree, decoded by the browser and handed to the program by file name.
async function decodePictures() {
  const names = jpegFiles()
  for (const path of names) {
    const name = path.slice('/data/'.length)
    try {
      const { width, height, rgba } = await decodeJpeg(path)
      const ptr = Module._malloc(rgba.length)
      Module.HEAPU8.set(rgba, ptr)
      Module.ccall('vt_add_picture', null, ['string', 'number', 'number', 'number'], [name, width, height, ptr])
      Module._free(ptr)
    } catch (e) {
      log(`${name}: the browser could not decode the picture (${e.message || e})`)
      Module.ccall('vt_add_picture', null, ['string', 'number', 'number', 'number'], [name, 0, 0, 0])
    }
  }
  return names.length
}

// For tests: the data tree's JPEG files, and one of them as the browser decodes it (base64).
vtPage.jpegFiles = () => jpegFiles()
vtPage.decodeJpeg = async (path) => {
  const { width, height, rgba } = await decodeJpeg(path)
  let s = ''
  for (let i = 0; i < rgba.length; i += 0x8000) s += String.fromCharCode.apply(null, rgba.subarray(i, i + 0x8000))
  return { width, height, base64: btoa(s) }
}

function startShow(from) {
  if (!window.AudioContext || !window.AudioWorkletNode) {
    showError('This browser has no AudioWorklet, which the music needs (the page must come from https or 127.0.0.1).')
    return
  }
  $('start').hidden = true
  audio = new AudioContext({ latencyHint: 'interactive' })
  vtPage.audio = audio
  player = new ChiptuneJsPlayer({ context: audio, repeatCount: 0, stereoSeparation: 100, interpolationFilter: 0 })
  player.gain.connect(audio.destination)
  player.setVol(kMusicGain)
  const timeout = setTimeout(() => showError('The music player did not start (its AudioWorklet failed to load).'), 15000)
  player.onInitialized(() => {
    clearTimeout(timeout)
    vtPage.state = 'playing'
    if (Module._vt_play(from) !== 0) return
  })
  player.onProgress((d) => {
    // Reports from before the start position took effect are not the song being started.
    if (d.pos < startAt - 0.05) return
    // A report reaches the page some time after its block was rendered, never before: the
    // smallest lead seen is the truest. A lead that grows by a tenth of a second means the
    // song fell behind (the audio thread stalled), and is taken as it is.
    const l = audio.currentTime - d.pos
    vtPage.lastReport = [d.pos, audio.currentTime]
    if (lead === null || l < lead || l - lead > 0.1) lead = l
    Module._vt_music_progress(d.pos, d.order, d.row, audio.sampleRate)
  })
  player.onError((e) => showError('The music player failed: ' + (e && e.type)))
  audio.resume()
}

document.addEventListener('keydown', (e) => {
  if (vtPage.state !== 'playing' || e.ctrlKey || e.altKey || e.metaKey || /^F\d+$/.test(e.key)) return
  if (e.target instanceof HTMLButtonElement && (e.key === 'Enter' || e.key === ' ')) return
  Module._vt_key(e.keyCode)
  e.preventDefault()
})

async function ready() {
  try {
    const count = await decodePictures()
    log(`${count} JPEG pictures decoded by the browser`)
  } catch (e) {
    showError('Decoding the pictures failed: ' + (e.message || e))
    return
  }
  const still = seconds('still'), from = seconds('from')
  if (Number.isNaN(still) || Number.isNaN(from)) return
  if (still !== null) { vtPage.state = 'working'; Module._vt_still(still); return }
  if (params.has('bench')) { vtPage.state = 'working'; Module._vt_bench(); return }
  vtPage.state = 'ready'
  vtPage.status('ready')
  const b = $('start')
  b.hidden = false
  b.onclick = () => startShow(from || 0)
  if (params.has('autoplay')) {
    // Where sound may start without a click, the context runs at once.
    const probe = new AudioContext()
    const running = probe.state === 'running'
    probe.close()
    if (running) startShow(from || 0)
  }
}

if (typeof WebAssembly !== 'object' || !WebAssembly.validate) {
  showError('This browser has no WebAssembly: the show cannot run here.')
} else {
  window.Module = {
    print: (text) => {
      if (text.startsWith('bench ')) vtPage.bench.push(text)
      log(text)
    },
    printErr: (text) => log(text),
    setStatus: (text) => { if (text) vtPage.status(text) },
    onRuntimeInitialized: () => { ready() },
    onAbort: (what) => showError('The program stopped: ' + what),
  }
  const script = document.createElement('script')
  script.src = 'vellatrox.js'
  script.onerror = () => showError('vellatrox.js could not be loaded: build the page with make web.')
  document.body.appendChild(script)
}
