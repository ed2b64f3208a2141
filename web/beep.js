// The beep: a short tone of Web Audio. The page plays it from inside the player's key or click
// (the core beeps inside the event that the key or click raises), which is the user gesture
// that lets a page start sound. Between beeps the audio context is suspended, so that no audio
// thread runs while the page is idle: once the last tone that plays has ended, not when an
// earlier one ends while a later plays.
'use strict';

const beeper = { context: null, playing: 0 };

function beep() {
    try {
        if (!beeper.context) beeper.context = new AudioContext();
        const context = beeper.context;
        if (context.state !== 'running') context.resume();
        const start = context.currentTime;
        const tone = context.createOscillator();
        const volume = context.createGain();
        tone.type = 'sine';
        tone.frequency.value = 880;
        volume.gain.setValueAtTime(0.25, start);
        volume.gain.exponentialRampToValueAtTime(0.001, start + 0.12);
        tone.connect(volume).connect(context.destination);
        tone.onended = () => {
            tone.disconnect();
            volume.disconnect();
            beeper.playing -= 1;
            if (beeper.playing === 0) context.suspend();
        };
        tone.start(start);
        tone.stop(start + 0.12);
        beeper.playing += 1;
    } catch (error) {
        // A page that may not play sound stays silent, as a desktop without a sound device.
    }
}
