// The page around the game: start-up arguments from the address, messages,
// sound after the first touch, full screen on request, the screen after quitting.
'use strict';

(function () {
    var notice = document.getElementById('notice');
    var noticeText = document.getElementById('notice-text');
    var canvas = document.getElementById('canvas');

    function show(text, button) {
        noticeText.textContent = text;
        var old = notice.querySelector('button');
        if (old) old.remove();
        if (button) notice.appendChild(button);
        notice.classList.add('shown');
    }

    // ?args=--scene%20X%20--level%202 passes a command line, as on a desktop.
    var params = new URLSearchParams(location.search);
    var args = (params.get('args') || '').split(' ').filter(function (a) { return a.length > 0; });

    // The canvas's size on the page (page.css) is the window's size: the game's
    // SDL window follows it, in device pixels, whenever the page resizes.

    var errors = [];
    window.Module = {
        canvas: canvas,
        arguments: args,
        print: function (text) { console.log(text); },
        printErr: function (text) {
            console.warn(text);
            if (/^ironhorse: /.test(text)) errors.push(text);
        },
        setStatus: function (text) { if (text) noticeText.textContent = text; },
        onRuntimeInitialized: function () {
            notice.classList.remove('shown');
            document.title = 'Ironhorse';
            window.ironhorseState = 'running';
        },
        onGameEnd: function (status) {
            window.ironhorseState = status === 0 ? 'ended' : 'failed';
            var again = document.createElement('button');
            again.textContent = 'Play again';
            again.onclick = function () { location.reload(); };
            show(status === 0 ? 'Thanks for playing.' : 'The game stopped: ' + errors.join(' '),
                 again);
        },
        onAbort: function (what) {
            window.ironhorseState = 'failed';
            show('The game could not run: ' + what);
        },
    };
    window.addEventListener('error', function (e) {
        window.ironhorseState = 'failed';
        show('The game could not run: ' + e.message);
    });
    // A turned phone reports its new size a moment after the turn.
    window.addEventListener('orientationchange', function () {
        setTimeout(function () { window.dispatchEvent(new Event('resize')); }, 200);
    });

    // Browsers start sound only after a gesture: the first touch, click or key resumes it.
    function unlockAudio() {
        var sdl = window.Module && window.Module.SDL2;
        if (sdl && sdl.audioContext && sdl.audioContext.state === 'suspended')
            sdl.audioContext.resume();
        canvas.focus();
    }
    ['pointerdown', 'touchend', 'keydown'].forEach(function (type) {
        window.addEventListener(type, unlockAudio, { capture: true, passive: true });
    });

    document.getElementById('fullscreen').addEventListener('click', function () {
        var el = document.documentElement;
        var request = el.requestFullscreen || el.webkitRequestFullscreen;
        if (request) {
            var p = request.call(el);
            if (p && p.catch) p.catch(function () {});
        }
        if (screen.orientation && screen.orientation.lock)
            screen.orientation.lock('landscape').catch(function () {});
        unlockAudio();
    });
    document.addEventListener('fullscreenchange', function () {
        setTimeout(function () { window.dispatchEvent(new Event('resize')); }, 50);
    });
})();
