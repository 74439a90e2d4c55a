// The lint of the project's JavaScript: ESLint's recommended rules, with the
// globals of where each file runs. Run from the top of the project:
//   tests/browser/node_modules/.bin/eslint --config tests/browser/eslint.config.mjs
import js from '@eslint/js';
import globals from 'globals';

export default [
    { ignores: ['build/**', '**/node_modules/**'] },
    js.configs.recommended,
    {
        // The page's scripts: ES modules, each importing by name what it
        // takes from the others (no-undef finds any name taken without
        // one), which the build joins in one script with esbuild; that the
        // module imported from exports each name is its check
        // (scripts/check-style). createVeltrand alone is the engine's
        // global, which instance.js names in a /* global */ comment.
        files: ['workbench/**/*.js'],
        languageOptions: {
            sourceType: 'module',
            globals: { ...globals.browser, ...globals.worker },
        },
        rules: { 'no-undef': 'error' },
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
