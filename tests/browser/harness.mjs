// How every browser test runs its checks: a check that fails is recorded
// and said at once, as a line "FAIL: what", and the test goes on to its
// other checks; an exception that ends the test early counts as one more
// failure. At the end the test says how it went and exits with status 0
// when nothing failed, 1 otherwise.
//
//   await inBrowser('chromium' | 'firefox', async (browser) => { ... fail('what is wrong'); ... });
//   finish('what passing means');

import { launchBrowser } from './browsers.mjs';

const failures = [];

// Records a check that failed and says it.
export function fail(what) {
    failures.push(what);
    console.log('FAIL: ' + what);
}

// Runs the test in a browser of its own, closed whatever happens.
export async function inBrowser(browserName, test) {
    const { browser, close } = await launchBrowser(browserName);
    try {
        await test(browser);
    } catch (error) {
        fail('the test stopped: ' + (error.stack || error));
    } finally {
        await close();
    }
}

// Says how the test went and exits with its status.
export function finish(passed) {
    console.log(failures.length === 0 ? passed : `${failures.length} failures`);
    process.exit(failures.length === 0 ? 0 : 1);
}
