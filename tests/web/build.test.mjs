// The page as built (build/web) carries nothing of the browser test: none of its hook's names.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { hookNames } from '../browser/page_hook.mjs';
import { pageDir } from './page.mjs';

test("no file of the page names the browser test's hook", () => {
  const files = fs.readdirSync(pageDir).filter((name) => fs.statSync(path.join(pageDir, name)).isFile());
  assert.ok(files.includes('index.html') && files.includes('novacaduceus.wasm'), `the page is built in ${pageDir}`);
  const found = [];
  for (const name of files) {
    const bytes = fs.readFileSync(path.join(pageDir, name)).toString('latin1');
    for (const hook of hookNames) if (bytes.includes(hook)) found.push(`${name}: ${hook}`);
  }
  assert.deepEqual(found, []);
});
