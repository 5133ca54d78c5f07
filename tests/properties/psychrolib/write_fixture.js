// Writes ../../data/moist_air_psychrolib.csv: humidity ratio, enthalpy, wet bulb, dew point and relative
// humidity of 30 moist-air states (-20 to 90 C, 80 to 110 kPa, R 0.05 to 1) computed by psychrolib, an
// implementation of the ASHRAE Handbook formulation of moist air; and
// ../../data/moist_air_psychrolib_freezing.csv: the same for states whose wet bulb lies near 0 C.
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

// Wet bulbs near 0 C: moist_air_psychrolib_freezing.csv. The ASHRAE wet-bulb equation takes the
// condensate as liquid water above 0 C and as ice below, so near 0 C one humidity ratio can belong to a
// wet bulb over ice and to one over water. The bulb's water freezes below 0 C: where the ice root exists
// it is the wet bulb. Each root is found by bisection of psychrolib's own humidity ratio from the wet
// bulb (GetHumRatioFromTWetBulb) on its branch; psychrolib's GetTWetBulbFromRelHum does not choose
// between the two (it returns either, depending on its bracket), so it is not used here.
const freezing = 0;
const below = -1e-9;  // the ice branch at 0 C
function root(t, w, pa, lo, hi) {
  // W(t, twb) rises with twb on each branch
  for (let i = 0; i < 200; ++i) {
    const mid = (lo + hi) / 2;
    if (psychrolib.GetHumRatioFromTWetBulb(t, mid, pa) < w) lo = mid; else hi = mid;
  }
  return (lo + hi) / 2;
}
function wetBulb(t, w, pa) {
  const dew = psychrolib.GetTDewPointFromHumRatio(t, w, pa);
  if (w <= psychrolib.GetHumRatioFromTWetBulb(t, below, pa)) return root(t, w, pa, Math.min(dew, below) - 1, below);
  return root(t, w, pa, freezing, t);
}
const near = ['# psychrolib ' + require('psychrolib/package.json').version +
                  ' (ASHRAE Handbook Fundamentals 2017, chapter 1); SI units; wet bulbs near 0 C, the ice root' +
                  ' where both exist',
              'T_C,P_kPa,R,W,h_kJkg,Twb_C,Tdp_C'];
const states = [[9.29, 79.84, 0.123]];  // a wet bulb of -0.49 C taken over liquid water at +0.10 C
for (const p of [80, 90, 101.325, 110]) {
  for (const t of [2, 4, 6, 8, 10]) {
    for (const target of [-1.5, -0.8, -0.3, -0.1, 0.1, 0.3, 0.8]) {
      if (target >= t) continue;
      const w = psychrolib.GetHumRatioFromTWetBulb(t, target, p * 1000);
      if (!(w > 1e-6)) continue;  // psychrolib holds W at 1E-7 at least: no such state
      states.push([t, p, psychrolib.GetRelHumFromHumRatio(t, w, p * 1000)]);
    }
  }
}
for (const [t, p, r] of states) {
  const pa = p * 1000;
  const w = psychrolib.GetHumRatioFromRelHum(t, r, pa);
  const h = psychrolib.GetMoistAirEnthalpy(t, w) / 1000;
  const twb = wetBulb(t, w, pa);
  const tdp = psychrolib.GetTDewPointFromRelHum(t, r);
  near.push([t, p, r, w, h, twb, tdp].map((x) => x.toPrecision(12)).join(','));
}
const nearOut = path.join(__dirname, '..', '..', 'data', 'moist_air_psychrolib_freezing.csv');
fs.writeFileSync(nearOut, near.join('\n') + '\n');
console.log('wrote ' + (near.length - 2) + ' states to ' + nearOut);
