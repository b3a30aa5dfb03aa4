#pragma once

class TRestReturn {};
