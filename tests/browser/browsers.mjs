// The browsers the machine has, Debian's Chromium and Firefox, headless, each
// with a profile folder of its own that goes when it closes. The test
// library drives them and downloads no browser.
//
//   const { browser, close } = await launchBrowser('chromium' | 'firefox');

import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export async function launchBrowser(name = 'chromium') {
    const profile = fs.mkdtempSync(path.join(fs.realpathSync(process.env.TMPDIR || os.tmpdir()), 'veltrand-browser-'));
    const browser = await puppeteer.launch(name === 'firefox' ? {
        browser: 'firefox',
        executablePath: '/usr/bin/firefox-esr',
        userDataDir: profile,
        // Every connection through a proxy that is not there: the network
        // off, which Firefox's protocol gives no switch for.
        extraPrefsFirefox: {
            'network.proxy.type': 1,
            'network.proxy.http': '127.0.0.1',
            'network.proxy.http_port': 9,
            'network.proxy.share_proxy_settings': true,
            'network.proxy.allow_hijacking_localhost': true,
        },
    } : {
        executablePath: '/usr/bin/chromium',
        args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
               '--disable-component-update', '--disable-sync'],
        userDataDir: profile,
    });
    const close = async () => {
        await browser.close();
        fs.rmSync(profile, { recursive: true, force: true });
    };
    return { browser, close };
}
