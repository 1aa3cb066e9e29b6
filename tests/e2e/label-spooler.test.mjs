// The private print spooler that walks print labels into: a job sent to its default queue comes out
// byte for byte as sent, under its title, in that queue's folder only; stopping it leaves no scheduler
// and no folder behind.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { CupsSpooler, pdfInfo } from './lib/cups.mjs';

const SAMPLE = '/usr/share/cups/data/default-testpage.pdf';

describe('private print spooler', () => {
  let spooler;

  before(async () => {
    spooler = await CupsSpooler.start();
  });

  after(async () => {
    await spooler?.stop();
  });

  it('captures a job of the default queue exactly as sent', async () => {
    spooler.print('Label', SAMPLE, 'Document');
    const [job] = await spooler.waitForJobs('Label', 1);
    assert.deepEqual(fs.readFileSync(job), fs.readFileSync(SAMPLE));
    assert.equal(CupsSpooler.jobTitle(job), 'Document');
    assert.equal(pdfInfo(job).pages, pdfInfo(SAMPLE).pages);
    assert.deepEqual(spooler.jobs('Other'), []);
  });

  it('stops without leaving the scheduler or its folder', async () => {
    const { child, dir } = spooler;
    await spooler.stop();
    spooler = null;
    assert.ok(child.exitCode !== null || child.signalCode !== null, 'cupsd still runs');
    assert.equal(fs.existsSync(dir), false);
  });
});
