// Runtime helpers the SDL2 build calls from its inline JavaScript (sound:
// resuming the audio context on a gesture, calling the mixer back), which the
// linker keeps only when something asks for them.
mergeInto(LibraryManager.library, {
    ih_web_keep__deps: ['$autoResumeAudioContext', '$dynCall'],
    ih_web_keep: function () {},
});
