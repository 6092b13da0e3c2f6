// The page around the viewer. It fetches the model (robot.dat, or ?model=NAME beside the
// page), puts it in the viewer's working folder as robot.dat and starts main(), which
// reads it as on the desktop. The viewer's standard output is the message line; its
// exit (Escape, or a refused model at start-up) stops the page. Loaded before quorvane.js.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const message = document.getElementById('message');
  const stopped_note = document.getElementById('stopped');
  const model_label = document.getElementById('model-name');
  const picker = document.getElementById('picker');

  // For tests and measurements: when the first frame was finished (ms since navigation
  // start), how many files were offered, and the exit status once the viewer has stopped.
  const state = window.quorvane = { first_frame: null, running: false, files_opened: 0, stopped: null };

  // A model beside the page: a plain file name, ".dat" added when it has none.
  function model_file(name) {
    if (name === null) return 'robot.dat';
    if (!/^[A-Za-z0-9][A-Za-z0-9_.-]*$/.test(name)) return null;
    return name.endsWith('.dat') ? name : name + '.dat';
  }

  const requested = new URLSearchParams(location.search).get('model');
  const file = model_file(requested);
  // Fetched while the WebAssembly loads.
  const model = file === null ? Promise.reject(new Error('bad name')) : fetch(file).then(response => {
    if (!response.ok) throw new Error(response.status + ' ' + response.statusText);
    return response.arrayBuffer();
  });
  model.catch(() => {});  // handled in start()

  function show_message(line) { message.textContent = line; }

  function stop(status, cause = 'exit') {
    if (state.stopped !== null) return;
    state.stopped = status;
    state.running = false;
    canvas.classList.add('stopped');
    picker.disabled = true;
    const again = document.createElement('a');
    if (status === 0) {
      stopped_note.textContent = 'The viewer has stopped (Escape). ';
      again.href = location.href;
      again.textContent = 'Start it again';
    } else {
      stopped_note.textContent = cause === 'error' ? 'The viewer has stopped on an error. ' : 'The viewer has stopped. ';
      again.href = location.pathname;
      again.textContent = 'Start it on the example';
    }
    stopped_note.append(again, '.');
  }

  async function start() {
    let bytes;
    try {
      bytes = new Uint8Array(await model);
    } catch (error) {
      show_message(file === null ? `?model=${requested}: not the name of a model beside this page`
                                 : `cannot open ${file}!`);
      stop(1);
      return;
    }
    Module.FS.writeFile('robot.dat', bytes);
    model_label.textContent = file;
    state.running = true;
    Module.callMain([]);  // returns once GLUT's loop is set up, or after exit(1)
  }

  async function open_file(chosen) {
    if (!state.running) return;
    let bytes = null;
    try {
      bytes = new Uint8Array(await chosen.arrayBuffer());
    } catch (error) {
      show_message(`cannot open ${chosen.name}!`);
    }
    if (bytes !== null && state.running) {
      show_message('');
      Module.FS.writeFile('incoming.dat', bytes);  // the name web/model_swap.cpp reads
      if (Module._quorvane_open_model()) model_label.textContent = chosen.name;
    }
    ++state.files_opened;
  }

  window.Module = {
    canvas: canvas,
    print: show_message,
    printErr: text => console.warn(text),
    onRuntimeInitialized: start,
    on_viewer_exit: status => stop(status),  // called by web/exit_notice.cpp
    onAbort: () => stop(1, 'error'),
    // Redraws asked for before Escape are not drawn after it.
    preMainLoop: () => state.stopped === null,
    postMainLoop: () => {
      if (state.first_frame === null) state.first_frame = performance.now();
    },
  };

  // Once stopped, input no longer reaches GLUT's handlers. These listeners come before
  // GLUT's, which it adds to the window when main() starts.
  for (const type of ['keydown', 'keyup', 'mousedown', 'mouseup', 'mousemove', 'wheel', 'mousewheel', 'DOMMouseScroll']) {
    window.addEventListener(type, event => {
      if (state.stopped !== null) event.stopImmediatePropagation();
    }, true);
  }
  // exit() unwinds as an ExitStatus exception: the end of the program, not an error.
  window.addEventListener('error', event => {
    if (event.error && event.error.name === 'ExitStatus') event.preventDefault();
  });
  // The right button swings joint 2, so it opens no menu over the canvas.
  canvas.addEventListener('contextmenu', event => event.preventDefault());

  picker.addEventListener('change', () => {
    if (picker.files.length > 0) open_file(picker.files[0]);
    picker.value = '';
  });
  document.addEventListener('dragover', event => {
    event.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', event => {
    event.preventDefault();
    document.body.classList.remove('dragging');
    const files = event.dataTransfer ? event.dataTransfer.files : [];
    if (files.length > 0) open_file(files[0]);
  });
})();
