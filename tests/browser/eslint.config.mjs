// The lint of the project's JavaScript: ESLint's recommended rules, with the
// globals of where each file runs. Run from the top of the project:
//   tests/browser/node_modules/.bin/eslint --config tests/browser/eslint.config.mjs
import js from '@eslint/js';
import globals from 'globals';

export default [
    { ignores: ['build/**', '**/node_modules/**'] },
    js.configs.recommended,
    {
        // The page's scripts: plain scripts in the browser, the page's own
        // joined in one function, so each names what it takes from the others
        // in a /* global */ comment and gives the rest its top-level names.
        files: ['workbench/**/*.js'],
        languageOptions: {
            sourceType: 'script',
            globals: { ...globals.browser, ...globals.worker },
        },
        rules: { 'no-unused-vars': ['error', { vars: 'local' }] },
    },
    {
        // The tests, the benchmark and the picture script: modules under
        // Node.js, with functions run in the page.
        files: ['**/*.mjs'],
        languageOptions: {
            sourceType: 'module',
            globals: { ...globals.node, ...globals.browser },
        },
    },
];
