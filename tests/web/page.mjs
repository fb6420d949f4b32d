// The page's modules as the build put them together (build/web, or NOVA_WEB_DIR), for the
// unit tests here: the copies of web/ beside the contract written from the C++.
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.NOVA_WEB_DIR ?? path.join(root, 'build/web');

export const pageModule = (name) => import(pathToFileURL(path.join(pageDir, name)).href);
