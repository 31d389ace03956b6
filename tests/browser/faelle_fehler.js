"use strict";
module.exports = { CASES: [] };
