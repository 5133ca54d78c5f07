// Writes ../../data/moist_air_psychrolib.csv: humidity ratio, enthalpy, wet bulb, dew point and relative
// humidity of 30 moist-air states (-20 to 90 C, 80 to 110 kPa, R 0.05 to 1) computed by psychrolib, an
// implementation of the ASHRAE Handbook formulation of moist air.
//
//   npm install        (in this folder, or anywhere with NODE_PATH pointing to its node_modules)
//   node write_fixture.js
//
// The program and its tests never need Node: the fixture is checked in.
'use strict';
const fs = require('fs');
const path = require('path');
const psychrolib = require('psychrolib');

psychrolib.SetUnitSystem(psychrolib.SI);

const lines = ['# psychrolib ' + require('psychrolib/package.json').version +
                   ' (ASHRAE Handbook Fundamentals 2017, chapter 1); SI units',
               'T_C,P_kPa,R,W,h_kJkg,Twb_C,Tdp_C'];
const count = 30;
for (let i = 0; i < count; ++i) {
  const t = -20 + 110 * i / (count - 1);
  const p = 80 + 30 * ((i * 7) % count) / (count - 1);
  const r = 0.05 + 0.95 * ((i * 11) % count) / (count - 1);
  const pa = p * 1000;
  const w = psychrolib.GetHumRatioFromRelHum(t, r, pa);
  const h = psychrolib.GetMoistAirEnthalpy(t, w) / 1000;
  const twb = psychrolib.GetTWetBulbFromRelHum(t, r, pa);
  const tdp = psychrolib.GetTDewPointFromRelHum(t, r);
  const row = [t, p, r, w, h, twb, tdp].map((x) => x.toPrecision(12));
  lines.push(row.join(','));
}
const out = path.join(__dirname, '..', '..', 'data', 'moist_air_psychrolib.csv');
fs.writeFileSync(out, lines.join('\n') + '\n');
console.log('wrote ' + (lines.length - 2) + ' states to ' + out);
