// Opening the workbench page the way every browser test does: offline,
// with every request it makes checked and every script error a failure
// (harness.mjs).
//
//   const page = await openPage(browser, browserName, pageUrl, '#fragment');

import { fail } from './harness.mjs';

export async function openPage(browser, browserName, pageUrl, fragment = '') {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 720 });
    if (browserName !== 'firefox')
        await page.setOfflineMode(true);  // Firefox: its network leads nowhere (browsers.mjs)
    await page.setRequestInterception(true);
    page.on('request', (request) => {
        const url = request.url();
        if (!url.startsWith('file:') && !url.startsWith('data:') && !url.startsWith('blob:'))
            fail('the page requested ' + url);
        request.continue();
    });
    page.on('pageerror', (error) => fail('a script error: ' + error.message));
    await page.goto(pageUrl + fragment);
    await page.waitForSelector('body[data-ready="yes"]', { timeout: 20000 });
    return page;
}

// Types into an editor as an author does.
export async function setText(page, id, text) {
    await page.$eval('#' + id, (element, value) => {
        element.value = value;
        element.dispatchEvent(new Event('input'));
    }, text);
}

// What the check says once it says something new.
export async function checkOutput(page, before) {
    await page.waitForFunction((old) => document.getElementById('check-output').textContent !== old, {}, before);
    return page.$eval('#check-output', (element) => element.textContent);
}
