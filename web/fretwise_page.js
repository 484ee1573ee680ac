// The page's side of the web host: waits, the canvas, sound through Web Audio, the files kept in
// the browser's storage, and loading a song file of one's own. Runs before the program's own
// JavaScript; everything the program calls is on Module.

Module.fwSampleRate = 48000;
Module.fwFrames = 0;
Module.fwFirstFrameMs = -1;
Module.fwSaves = 0;
Module.fwSavePending = false;
Module.fwHasEnded = false;

// The bar's note: what the page has to say, until the next thing it says.
const kStartNote = 'Press a key or click to start the sound.';
Module.fwSay = (text) => {
  const note = document.getElementById('note');
  if (note && !Module.fwHasEnded) note.textContent = text;
};

// Waits: the program is suspended in fwWait until the time has passed or a key wakes it.
Module.fwWaking = null;
Module.fwWait = (ms) => new Promise((resolve) => {
  let timer = 0;
  const finish = () => {
    clearTimeout(timer);
    Module.fwWaking = null;
    resolve();
  };
  Module.fwWaking = finish;
  if (ms >= 0) timer = setTimeout(finish, Math.min(ms, 2147483647));
});
Module.fwWake = () => {
  if (Module.fwWaking) Module.fwWaking();
};

// The canvas: 640 x 480 pixels, shown at the largest whole number of device pixels a pixel that
// the page (or the screen, in full screen) has room for, without smoothing.
//
// Only the rectangle that changed since the last picture is put on the canvas: the browser then
// composites that much of the page again rather than the whole canvas at its scale, which costs
// more than everything else a picture takes.
Module.fwCanvas = () => document.getElementById('screen');
Module.fwShown = null; // the picture on the canvas, a pixel a word
Module.fwDraw = (rgba, width, height) => {
  const canvas = Module.fwCanvas();
  if (!Module.fwContext) Module.fwContext = canvas.getContext('2d', { alpha: false });
  const pixels = new Uint32Array(rgba.buffer, rgba.byteOffset, width * height);
  let shown = Module.fwShown;
  let left = 0, top = 0, right = width - 1, bottom = height - 1;
  if (shown !== null && shown.length === pixels.length) {
    left = width;
    right = -1;
    top = -1;
    for (let y = 0; y < height; ++y) {
      const row = y * width;
      for (let x = 0; x < width; ++x) {
        if (pixels[row + x] !== shown[row + x]) {
          if (top < 0) top = y;
          bottom = y;
          left = Math.min(left, x);
          right = Math.max(right, x);
          break;
        }
      }
      if (top >= 0 && bottom === y) {
        // The row's last change, from its end.
        for (let x = width - 1; x > right; --x) {
          if (pixels[row + x] !== shown[row + x]) {
            right = x;
            break;
          }
        }
      }
    }
  } else {
    shown = Module.fwShown = new Uint32Array(pixels.length);
  }
  if (right >= left && top >= 0) {
    shown.set(pixels);
    const view = new Uint8ClampedArray(rgba.buffer, rgba.byteOffset, rgba.length);
    Module.fwContext.putImageData(new ImageData(view, width, height), 0, 0, left, top, right - left + 1, bottom - top + 1);
  }
  if (Module.fwFrames++ === 0) Module.fwFirstFrameMs = performance.now();
};
Module.fwScale = () => {
  const canvas = Module.fwCanvas();
  const full = document.fullscreenElement != null;
  const ratio = window.devicePixelRatio || 1;
  const bar = full ? 0 : document.getElementById('bar').offsetHeight;
  const roomX = window.innerWidth * ratio;
  const roomY = (window.innerHeight - bar) * ratio;
  const scale = Math.max(1, Math.floor(Math.min(roomX / 640, roomY / 480)));
  canvas.style.width = (640 * scale) / ratio + 'px';
  canvas.style.height = (480 * scale) / ratio + 'px';
  Module.fwScaleNow = scale;
};
Module.fwToggleFullScreen = () => {
  const stage = document.getElementById('stage');
  if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
  else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
};

// Sound: buffers our synthesiser rendered, each placed at its frame on the AudioContext's clock.
// The context's clock is laid onto the program's frame count whenever it starts running. With tap
// set to an array, every buffer handed over is kept there too (the tests read the samples).
//
// A running context costs the browser's audio threads about a core's percent while it plays
// nothing, so once it has had nothing to play for restSeconds it is suspended (resting). The
// program's count then goes on by the clock, as before the first key; the next buffer handed over
// resumes the context, waiting here until it runs, and is placed at its own frame: what has already
// passed of it by then is left out rather than the sound moved later.
Module.fwAudio = {
  context: null,
  base: null,
  tap: null,
  restSeconds: 2,
  resting: false,
  resuming: false,
  waiting: [], // buffers handed over while resting, until the context runs again
  clock: null, // the program's count by the clock, { frame, ms }, while the context's clock is not laid
  lastEnd: 0, // the context's time the last buffer placed ends at
  restTimer: 0,
  start() {
    if (this.context) {
      // Resting, it runs again for the next sound, not for a key.
      if (!this.resting && this.context.state === 'suspended') this.context.resume().catch(() => {});
      return;
    }
    try {
      this.context = new AudioContext({ sampleRate: Module.fwSampleRate, latencyHint: 'interactive' });
      // It rests, too, if nothing comes to play.
      this.context.resume().then(() => this.restSoon(), () => {});
      const note = document.getElementById('note');
      if (note && note.textContent === kStartNote) Module.fwSay('');
    } catch (error) {
      console.warn('Fretwise: no sound:', error);
      this.context = null;
    }
  },
  // The program has sound: the context runs, or rests and runs again at the next buffer.
  running() {
    return this.context !== null && (this.context.state === 'running' || this.resting);
  },
  frame(clockFrame) {
    if (this.context === null || this.context.state !== 'running' || this.resting) {
      this.base = null;
      this.clock = { frame: clockFrame, ms: performance.now() };
      return -1;
    }
    if (this.base === null) this.lay(clockFrame);
    return this.base.frame + (this.context.currentTime - this.base.time) * Module.fwSampleRate;
  },
  // The context's clock, now, is the program's frame `frame`.
  lay(frame) {
    this.base = { time: this.context.currentTime, frame };
    this.clock = null;
  },
  play(samples, frame) {
    if (this.tap) this.tap.push({ frame, samples: Array.from(samples) });
    if (!this.running()) return;
    if (this.resting) {
      this.waiting.push({ samples: Float32Array.from(samples), frame });
      this.wake();
      return;
    }
    if (this.base === null) return;
    this.place(samples, frame);
  },
  place(samples, frame) {
    const rate = Module.fwSampleRate;
    const context = this.context;
    const at = this.base.time + (frame - this.base.frame) / rate;
    const now = context.currentTime;
    // What is past already (a buffer that waited for the context to resume) is left out.
    const skip = Math.max(0, Math.round((now - at) * rate));
    if (skip >= samples.length) return;
    const buffer = context.createBuffer(1, samples.length - skip, rate);
    buffer.copyToChannel(skip > 0 ? samples.subarray(skip) : samples, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    source.start(Math.max(at + skip / rate, now));
    this.lastEnd = Math.max(this.lastEnd, at + samples.length / rate);
    this.restSoon();
  },
  // Suspends the context once restSeconds have passed after the end of the last buffer placed.
  restSoon() {
    clearTimeout(this.restTimer);
    const left = this.lastEnd + this.restSeconds - this.context.currentTime;
    this.restTimer = setTimeout(() => {
      if (this.resting || this.context.state !== 'running') return;
      if (this.context.currentTime < this.lastEnd + this.restSeconds - 0.05) return this.restSoon();
      // The program's count goes on by the clock from where the context's clock left it.
      if (this.base !== null) {
        const frame = this.base.frame + (this.context.currentTime - this.base.time) * Module.fwSampleRate;
        this.clock = { frame, ms: performance.now() };
        this.base = null;
      }
      this.resting = true;
      this.context.suspend().catch(() => {});
    }, Math.max(0, left) * 1000 + 10);
  },
  wake() {
    if (this.resuming) return;
    this.resuming = true;
    const context = this.context;
    context.resume().then(() => {
      this.resuming = false;
      this.resting = false;
      // The count the program went on with by the clock, up to now, becomes the context's.
      const clock = this.clock;
      const frame = clock === null ? 0 : clock.frame + ((performance.now() - clock.ms) * Module.fwSampleRate) / 1000;
      this.lay(frame);
      this.lastEnd = Math.max(this.lastEnd, context.currentTime);
      this.restSoon();
      const waiting = this.waiting;
      this.waiting = [];
      for (const buffer of waiting) this.place(buffer.samples, buffer.frame);
    }, (error) => {
      // It will not run again: the program's count goes on by the clock, in silence.
      console.warn('Fretwise: the sound did not resume:', error);
      this.resuming = false;
      this.resting = false;
      this.waiting = [];
    });
  },
};

// The microphone, for the program's hearing: asked for once, on the program's first listen (which
// waits for the user's answer: the page wakes it); its samples (mono, at the program's input rate, which an AudioContext of that rate resamples to)
// wait here, at most secondsKept of them, until the program takes them.
Module.fwMicrophone = {
  state: 'closed', // 'asking', 'open' or 'none'
  chunks: [],
  count: 0,
  kept: 0,
  open(rateHz, secondsKept) {
    if (this.state === 'closed') {
      this.state = 'asking';
      this.kept = Math.round(rateHz * secondsKept);
      const constraints = { audio: { channelCount: 1, echoCancellation: false, noiseSuppression: false, autoGainControl: false } };
      const refused = (why) => {
        this.state = 'none';
        Module.fwSay('No sound input: ' + why + '; reload the page to be asked again.');
        Module.fwWake();
      };
      if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
        refused('this browser gives the page no microphone');
      } else {
        navigator.mediaDevices.getUserMedia(constraints).then((stream) => {
          const context = new AudioContext({ sampleRate: rateHz });
          const source = context.createMediaStreamSource(stream);
          // A processor on the page's thread: the program sleeps between its looks, so it is free.
          const processor = context.createScriptProcessor(2048, 1, 1);
          processor.onaudioprocess = (event) => this.add(event.inputBuffer.getChannelData(0));
          source.connect(processor);
          // Connected so that it runs; it writes only silence.
          processor.connect(context.destination);
          context.resume().catch(() => {});
          this.state = 'open';
          this.context = context;
          this.keep = [stream, source, processor];
          Module.fwWake();
        }, (error) => {
          console.warn('Fretwise: no microphone:', error);
          refused(error && error.name === 'NotAllowedError' ? 'the microphone was refused' : 'no microphone was found');
        });
      }
    }
    // As the host reads it: 0 none, 1 running, 2 still being asked for.
    return this.state === 'none' ? 0 : this.state === 'open' ? 1 : 2;
  },
  add(samples) {
    this.chunks.push(Float32Array.from(samples));
    this.count += samples.length;
    while (this.count - this.chunks[0].length >= this.kept) this.count -= this.chunks.shift().length;
  },
  waiting() {
    return Math.min(this.count, this.kept);
  },
  take(out) {
    // The newest out.length samples; anything older than that was past keeping.
    let end = out.length;
    while (end > 0 && this.chunks.length > 0) {
      const chunk = this.chunks.pop();
      const part = Math.min(end, chunk.length);
      out.set(chunk.subarray(chunk.length - part), end - part);
      end -= part;
    }
    this.chunks = [];
    this.count = 0;
  },
  // Silence in place of what came in so far: the count stays, so the heard signal keeps its time.
  drop() {
    for (const chunk of this.chunks) chunk.fill(0);
  },
};
Module.fwHeadphones = () => {
  const box = document.getElementById('headphones');
  return box !== null && box.checked;
};

// The program's folder, kept in IndexedDB (emscripten's IDBFS, whose store it keeps). It is read in
// once before the program starts. After that the page saves file by file: each file this tab
// writes, renames or removes there is put into the store or taken out of it soon after, and
// nothing else. (IDBFS's own save makes the store a copy of this tab's folder, so that one tab
// would delete what another stored meanwhile, and put back its own older copies.) The saves of all
// the tabs of the page go one at a time, under a Web Lock; a tab that has to wait for another's
// says so, and every tab says when Fretwise is open in another one too.
const kFilesLock = 'fretwise-files';
Module.fwOpenStorage = (folder) => new Promise((resolve) => {
  FS.mkdir(folder);
  FS.mount(IDBFS, {}, folder);
  const inFolder = (path) => typeof path === 'string' && path.startsWith(folder + '/');
  // The paths changed since they were last saved.
  const changed = new Set();
  let timer = 0;
  let saving = Promise.resolve();
  const exists = (path) => {
    try {
      FS.stat(path);
      return true;
    } catch {
      return false;
    }
  };
  const store = (paths) => new Promise((done, fail) => {
    IDBFS.getDB(folder, (error, db) => {
      if (error) return fail(error);
      const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const files = transaction.objectStore(IDBFS.DB_STORE_NAME);
      transaction.oncomplete = () => done();
      transaction.onerror = (event) => {
        event.preventDefault();
        fail(transaction.error);
      };
      const failed = (problem) => {
        if (problem) fail(problem);
      };
      for (const path of paths) {
        if (exists(path)) {
          IDBFS.loadLocalEntry(path, (problem, entry) => {
            if (problem) return fail(problem);
            IDBFS.storeRemoteEntry(files, path, entry, failed);
          });
        } else {
          IDBFS.removeRemoteEntry(files, path, failed);
        }
      }
    });
  });
  const underLock = async (work) => {
    if (!navigator.locks) return work();
    const done = await navigator.locks.request(kFilesLock, { ifAvailable: true }, async (lock) => {
      if (!lock) return false;
      await work();
      return true;
    });
    if (done) return;
    Module.fwSay('Fretwise in another tab is saving its files; this tab saves after it.');
    await navigator.locks.request(kFilesLock, work);
    Module.fwSay('Saved after the other tab.');
  };
  // Saves what has changed so far, after any save on its way; resolves when it is stored.
  const save = () => {
    clearTimeout(timer);
    timer = 0;
    Module.fwSavePending = true;
    saving = saving.then(async () => {
      const paths = [...changed];
      changed.clear();
      if (paths.length > 0) {
        try {
          await underLock(() => store(paths));
        } catch (error) {
          console.warn('Fretwise: could not save the files:', error);
          Module.fwSay('The browser did not keep ' + paths.map((path) => path.slice(folder.length + 1)).join(', ') + ': ' + error);
        }
      }
      Module.fwSaves++;
      if (changed.size === 0 && timer === 0) Module.fwSavePending = false;
    });
    return saving;
  };
  const changedSoon = (path) => {
    changed.add(path);
    Module.fwSavePending = true;
    clearTimeout(timer);
    timer = setTimeout(save, 0);
  };
  Module.fwSaveSoon = changedSoon;
  const close = FS.close;
  FS.close = function (stream) {
    const written = stream && inFolder(stream.path) && (stream.flags & 3) !== 0;
    const result = close.apply(this, arguments);
    if (written) changedSoon(stream.path);
    return result;
  };
  for (const name of ['rename', 'unlink']) {
    const original = FS[name];
    FS[name] = function (path, newPath) {
      const result = original.apply(this, arguments);
      for (const each of name === 'rename' ? [path, newPath] : [path]) if (inFolder(each)) changedSoon(each);
      return result;
    };
  }
  // Reading the song file the page made of a MIDI file selects the song made.
  const open = FS.open;
  FS.open = function (path, flags) {
    const stream = open.apply(this, arguments);
    const made = Module.fwMadeSong;
    if (made && stream.path === made.path && (stream.flags & 3) === 0) {
      Module.fwMadeSong = null;
      Module._fw_select_song(made.song);
    }
    return stream;
  };
  // A file flushed by the program (fsync) is saved before it goes on: what is open for writing
  // there, and what changed before. The whole-folder reading at start stays IDBFS's own.
  const wholeSync = IDBFS.syncfs;
  IDBFS.syncfs = (mount, populate, callback) => {
    if (populate) return wholeSync(mount, populate, callback);
    for (const stream of FS.streams) if (stream && inFolder(stream.path) && (stream.flags & 3) !== 0) changed.add(stream.path);
    save().then(() => callback(null), callback);
  };
  // The other tabs of the page, by a word on a channel: each says it is there when it opens, and
  // answers one that does.
  if (typeof BroadcastChannel !== 'undefined') {
    const tabs = new BroadcastChannel('fretwise-tabs');
    tabs.onmessage = (event) => {
      if (event.data === 'opened') tabs.postMessage('here');
      Module.fwOtherTab = true;
      Module.fwSay('Fretwise is open in another tab too: each tab keeps the files it writes (one written in both ' +
        'is kept as written last); reload to see what the other wrote.');
    };
    tabs.postMessage('opened');
  }
  FS.syncfs(true, (error) => {
    if (error) console.warn('Fretwise: could not read the saved files:', error);
    resolve();
  });
});

Module.fwEnded = (message) => {
  Module.fwHasEnded = true;
  const note = document.getElementById('note');
  note.textContent = (message ? message + ' ' : '') + 'Fretwise has ended; reload the page to start again.';
};

// A song file of one's own (or a setup file), chosen with the button or dropped on the page, goes
// into the program's folder under its own name, after asking when that replaces a file there; the
// songs menu's "r" reads it (the options menu's for a setup file). A MIDI file is turned into song
// 0 of NAME.sng by fretwise-import's own code (import.js, loaded only then), keeping the other songs
// of a NAME.sng stored here; reading that file then selects the song made.
//
// What the program or the importer would refuse for its size is refused before it is read, with
// the same words: the file is never taken into memory (a file of gigabytes would end the page).
const kMegabyte = 1 << 20;
const kLargestSongFile = 16 * kMegabyte; // as the program reads a song file
const kLargestSetupFile = 1 * kMegabyte; // and a setup file
const kLargestImport = 32 * kMegabyte; // as fretwise-import reads anything
const kLargestMidiFile = 4 * kMegabyte; // and a MIDI file
Module.fwRefusedForSize = (name, size, midi) => {
  const setup = /\.sup$/i.test(name);
  if (midi && size > kLargestImport) return 'fretwise-import: ' + name + ': larger than 32 MB, more than any melody needs: not read';
  if (midi && size > kLargestMidiFile) return 'fretwise-import: ' + name + ': a MIDI file larger than 4 MB, more than any melody needs: not read';
  if (setup && size > kLargestSetupFile) return name + ': larger than 1 MB, more than any setup file holds: not stored (Fretwise reads none that long)';
  if (!midi && size > kLargestSongFile) return name + ': larger than 16 MB, more than any song file holds: not stored (Fretwise reads none that long)';
  return null;
};

// What the user types to read a stored file: the field starts with the name offered.
Module.fwHowToRead = (name) => {
  const setup = /\.sup$/i.test(name);
  const offered = setup ? 'fretw.sup' : Module._fw_song_file_name ? UTF8ToString(Module._fw_song_file_name()) : 'fretw.sng';
  const where = setup ? 'in Options (o) press r' : 'in Song Practice (p) press r';
  if (offered === name) return where + ', then Enter.';
  return where + ', rub out ' + offered + ' with Backspace (' + offered.length + ' times), type ' + name + ' and press Enter.';
};

// Module.fwLoaded is the last load's promise, for the tests to wait on.
Module.fwLoadFile = async (file) => {
  const name = file.name.replace(/^.*[\\/]/, '');
  const midi = /\.(mid|midi)$/i.test(name);
  if (/\.(xml|musicxml|mxl)$/i.test(name)) {
    Module.fwSay(name + ': MusicXML scores are turned into songs by fretwise-import on the desktop; ' +
      'load the song file it writes.');
    return;
  }
  const songName = midi ? name.replace(/\.(mid|midi)$/i, '.sng') : name;
  if (!/^[A-Za-z0-9._-]{1,64}$/.test(songName)) {
    Module.fwSay(name + ': rename it to letters, digits, ".", "_" and "-" only, then load it again.');
    return;
  }
  const refusal = Module.fwRefusedForSize(name, file.size, midi);
  if (refusal) {
    Module.fwSay(refusal);
    return;
  }
  const target = '/fretwise/' + songName;
  const stored = FS.analyzePath(target).exists;
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (midi) {
    const made = await Module.fwImportMidi(bytes, name, songName, stored ? FS.readFile(target) : null);
    if (typeof made === 'string') {
      Module.fwSay(made);
      return;
    }
    if (made.replaces && !Module.fwConfirm(songName + ' is stored here, with a song 0 of its own: replace that song with ' +
        name + '? Its other songs stay.')) {
      Module.fwSay(name + ': not loaded; ' + songName + ' is as it was.');
      return;
    }
    FS.writeFile(target, made.song);
    Module.fwMadeSong = { path: target, song: 0 };
    Module.fwSay(songName + ' is stored here, its song 0 made of ' + name + ': ' + Module.fwHowToRead(songName) +
      ' Its song 0 is then selected.');
    return;
  }
  if (stored && !Module.fwConfirm(songName + ' is stored here already: replace it with the file loaded?')) {
    Module.fwSay(name + ': not loaded; ' + songName + ' is as it was.');
    return;
  }
  FS.writeFile(target, bytes);
  Module.fwSay(songName + ' is stored here: ' + Module.fwHowToRead(songName));
};

// fretwise-import in a module of its own, run on the MIDI file under its own name and on the
// stored song file of that name, if any, as the desktop command runs on them: the song file's
// new bytes and whether its song 0 was replaced, or what the importer said.
Module.fwImportMidi = async (bytes, midiName, songName, songFile) => {
  if (!Module.fwImporter) {
    await new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = 'import.js';
      script.onload = resolve;
      script.onerror = reject;
      document.head.appendChild(script);
    });
    Module.fwImporter = await FretwiseImport();
    // Its own folder, where the files are named as the user named them: the importer's words and
    // the title it takes from the file's name come out as on the desktop.
    Module.fwImporter.FS.mkdir('/work');
    Module.fwImporter.FS.chdir('/work');
  }
  const importer = Module.fwImporter;
  // Its files from an earlier import go first.
  for (const old of importer.FS.readdir('/work').filter((entry) => entry !== '.' && entry !== '..'))
    importer.FS.unlink('/work/' + old);
  importer.FS.writeFile('/work/' + midiName, bytes);
  if (songFile) importer.FS.writeFile('/work/' + songName, songFile);
  const run = (...arguments_) => ({
    status: importer.ccall('fw_import', 'number', ['string'], [arguments_.join('\n')]),
    report: importer.UTF8ToString(importer.ccall('fw_import_report', 'number', [], [])),
  });
  let result = run(midiName, '--song', '0', songName);
  if (result.status === 2 && /--track/.test(result.report)) {
    // More than one track holds notes: which one, the user says.
    const tracks = run(midiName, '--list').report;
    const track = Module.fwAsk(tracks + '\nWhich track?');
    if (!track) return midiName + ': no track chosen; nothing loaded.';
    result = run(midiName, '--track', track.trim(), '--song', '0', songName);
  }
  if (result.status !== 0) return result.report.trim();
  return { song: importer.FS.readFile('/work/' + songName), replaces: / \(replaced\): /.test(result.report) };
};
Module.fwAsk = (question) => window.prompt(question);
Module.fwConfirm = (question) => window.confirm(question);

window.addEventListener('load', () => {
  Module.fwScale();
  window.addEventListener('resize', Module.fwScale);
  document.addEventListener('fullscreenchange', Module.fwScale);
  // Browsers open sound only from a key or click: any click on the page will do.
  document.addEventListener('pointerdown', () => Module.fwAudio.start());
  document.getElementById('full').addEventListener('click', (event) => {
    Module.fwToggleFullScreen();
    event.currentTarget.blur();
  });
  const picker = document.getElementById('file');
  picker.addEventListener('change', () => {
    if (picker.files.length > 0) Module.fwLoaded = Module.fwLoadFile(picker.files[0]);
    picker.value = '';
    picker.blur();
  });
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer.files.length > 0) Module.fwLoaded = Module.fwLoadFile(event.dataTransfer.files[0]);
  });
});
