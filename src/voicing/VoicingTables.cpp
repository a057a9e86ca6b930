#include "voicing/VoicingTables.h"

// The voicing data: which controls each set writes, in the order they are
// applied, and the value of each control in each of the ten sets.

namespace Voicing
{

const FerrelIds ferrelIntIDs {{
    VoicingIds::ferrelSelector,
    23, // pTremorGainSldr
    22, // pTremorFreqSldr
    24, // pLsfBtn
    25, // pLsfModeBtn
    26, // pLsfFreqSldr
    27, // pLsfFreqFTSldr
    28, // pLsfGainFTSldr
    31, // pLowBandQRangeSldr
    32, // pLowBandQRangeFTSldr
    33, // pLowBandFreqSldr
    34, // pLowBandFreqFTSldr
    35, // pLowBandGainSldr
    36, // pLowBandGainFTSldr
    38, // pMidBandQRangeSldr
    39, // pMidBandQRangeFTSldr
    40, // pMidBandFreqSldr
    41, // pMidBandFreqFTSldr
    42, // pMidBandGainSldr
    43, // pMidBandGainFTSldr
    45, // pHighBandQRangeSldr
    46, // pHighBandQRangeFTSldr
    47, // pHighBandFreqSldr
    48, // pHighBandFreqFTSldr
    49, // pHighBandGainSldr
    50, // pHighBandGainFTSldr
    52, // pHighshelfModeBtn
    53, // pHsfSldr
    54, // pHighshelfFreqFTSldr
    55, // pHighshelfGainFTSldr
    78, // pHighshelfBoostCutBtn
    56, // pSoulButton
    2, // pSoulSlider
    57, // pMainOutSlider
    1, // pO2Slider
    58, // pO2Button
    3, // pTXSlider
    59, // pTremorButton
    5, // pHpfFreqSlider
    62, // pHpfQSlider
    63, // pLowpassButton
    4, // pLpfFreqSlider
    64, // pLpfQSlider
    66, // pHWSldr
    71, // pBiasSldr
    73, // pScaleSldr
    74, // pQuarnSldr
    75  // pQuarnSatSldr
}};

const DravikIds dravikIntIDs {{
    VoicingIds::dravikSelector,
    100, // pHighpass
    9, // pInputGain
    6, // pOutputGain
    104, // pRatio
    108, // pKnee
    112, // pInLowshelfBellFreqSlider
    113, // pInHighshelfBellGainSlider
    114, // pInHighshelfBellFreqSlider
    115, // pScLowshelfBellGainSlider
    116, // pScLowshelfBellFreqSlider
    117, // pScHighshelfBellGainSlider
    118, // pScHighshelfBellFreqSlider
    121, // pMasterGain
    122, // pInClassSlider
    123, // pOutClassSlider
    134, // pSideChainButton
    125, // pInEQ1ClickableModeSlider
    126, // pInEQ2ClickableModeSlider
    127, // pScEQ1ClickableModeSlider
    128, // pScEQ2ClickableModeSlider
    1, // pO2Slider
    135, // pPressureSlider
    138, // pInEQ1Button
    139, // pInEQ2Button
    140, // pScEQ1Button
    141, // pScEQ2Button
    2, // pSoulSlider
    1, // pO2Slider
    148, // pScFilterOrderButton
    151, // pAutoAttackSpeed
    152, // pAutoReleaseSpeed
    153, // pInTrim
    154, // pOutTrim
    3, // pTXSlider
    156  // pLinkPerSlider
}};

const VantorIds vantorIntIDs {{
    VoicingIds::vantorSelector,
    4, // pLpfFreqSlider
    5, // pHpfFreqSlider
    200, // pSat
    6, // pOutputGain
    201, // pLsfGainSlider
    202, // pLsfFreqSlider
    203, // pHsfGainSlider
    204, // pHsfFreqSlider
    205, // pMSSlider
    206, // pLshelfBellActBtn
    207, // pHshelfBellActBtn
    209, // pAirFilterFreq
    210, // pAirFilterGain
    8, // pMix
    9, // pInputGain
    213, // pRevButton
    215, // pSatPosBtn
    217, // pLpButton
    218, // pHpButton
    219, // pInputMSGain
    220, // pOutputMSGain
    221, // pInputMSGainSwitch
    222, // pOutputMSGainSwitch
    224, // pEq1Button
    225, // pEq2Button
    226  // pTxSlider
}};

const FerrelValues OmbraX2_ferrelValues {{
    22.4f, // 23 pTremorGainSldr
    30.91f, // 22 pTremorFreqSldr
    0.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    4.0f, // 26 pLsfFreqSldr
    -12.0f, // 27 pLsfFreqFTSldr
    -2.82f, // 28 pLsfGainFTSldr
    0.0f, // 31 pLowBandQRangeSldr
    -0.2f, // 32 pLowBandQRangeFTSldr
    7.0f, // 33 pLowBandFreqSldr
    2.0f, // 34 pLowBandFreqFTSldr
    0.0f, // 35 pLowBandGainSldr
    0.0f, // 36 pLowBandGainFTSldr
    2.0f, // 38 pMidBandQRangeSldr
    -0.15f, // 39 pMidBandQRangeFTSldr
    9.0f, // 40 pMidBandFreqSldr
    0.0f, // 41 pMidBandFreqFTSldr
    -1.0f, // 42 pMidBandGainSldr
    0.0f, // 43 pMidBandGainFTSldr
    2.0f, // 45 pHighBandQRangeSldr
    -0.08f, // 46 pHighBandQRangeFTSldr
    8.0f, // 47 pHighBandFreqSldr
    -70.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.24f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    1.0f, // 53 pHsfSldr
    0.0f, // 54 pHighshelfFreqFTSldr
    -1.42f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.5f, // 2 pSoulSlider
    0.0f, // 57 pMainOutSlider
    6.9f, // 1 pO2Slider
    1.0f, // 58 pO2Button
    0.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    20.36f, // 5 pHpfFreqSlider
    0.808f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    30201.0f, // 4 pLpfFreqSlider
    0.707f, // 64 pLpfQSlider
    2.0f, // 66 pHWSldr
    -15.34f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    7.0f, // 74 pQuarnSldr
    1.1f  // 75 pQuarnSatSldr
}};

const FerrelValues OmbraX2T_ferrelValues {{
    16.2f, // 23 pTremorGainSldr
    30.11f, // 22 pTremorFreqSldr
    0.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    4.0f, // 26 pLsfFreqSldr
    -11.0f, // 27 pLsfFreqFTSldr
    2.99f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    -0.28f, // 32 pLowBandQRangeFTSldr
    11.0f, // 33 pLowBandFreqSldr
    2.0f, // 34 pLowBandFreqFTSldr
    -2.0f, // 35 pLowBandGainSldr
    0.0f, // 36 pLowBandGainFTSldr
    2.0f, // 38 pMidBandQRangeSldr
    -0.16f, // 39 pMidBandQRangeFTSldr
    8.0f, // 40 pMidBandFreqSldr
    0.0f, // 41 pMidBandFreqFTSldr
    -1.0f, // 42 pMidBandGainSldr
    0.0f, // 43 pMidBandGainFTSldr
    2.0f, // 45 pHighBandQRangeSldr
    -0.08f, // 46 pHighBandQRangeFTSldr
    8.0f, // 47 pHighBandFreqSldr
    -70.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.24f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    1.0f, // 53 pHsfSldr
    0.0f, // 54 pHighshelfFreqFTSldr
    -1.42f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.5f, // 2 pSoulSlider
    0.0f, // 57 pMainOutSlider
    6.9f, // 1 pO2Slider
    1.0f, // 58 pO2Button
    2.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    22.79f, // 5 pHpfFreqSlider
    0.713f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    30201.0f, // 4 pLpfFreqSlider
    0.707f, // 64 pLpfQSlider
    1.0f, // 66 pHWSldr
    -15.21f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    44.0f, // 74 pQuarnSldr
    3.5f  // 75 pQuarnSatSldr
}};

const FerrelValues OmbraX8_ferrelValues {{
    0.0f, // 23 pTremorGainSldr
    68.16f, // 22 pTremorFreqSldr
    1.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    2.0f, // 26 pLsfFreqSldr
    -8.0f, // 27 pLsfFreqFTSldr
    2.18f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    -0.21f, // 32 pLowBandQRangeFTSldr
    3.0f, // 33 pLowBandFreqSldr
    -2.0f, // 34 pLowBandFreqFTSldr
    -3.0f, // 35 pLowBandGainSldr
    -0.04f, // 36 pLowBandGainFTSldr
    1.0f, // 38 pMidBandQRangeSldr
    -0.16f, // 39 pMidBandQRangeFTSldr
    13.0f, // 40 pMidBandFreqSldr
    0.0f, // 41 pMidBandFreqFTSldr
    0.0f, // 42 pMidBandGainSldr
    0.0299997f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    -0.08f, // 46 pHighBandQRangeFTSldr
    2.0f, // 47 pHighBandFreqSldr
    -10.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.3f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    0.0f, // 53 pHsfSldr
    -120.0f, // 54 pHighshelfFreqFTSldr
    -4.13f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    1.0f, // 56 pSoulButton
    0.4f, // 2 pSoulSlider
    -0.5f, // 57 pMainOutSlider
    77.4f, // 1 pO2Slider
    0.0f, // 58 pO2Button
    2.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    7.83f, // 5 pHpfFreqSlider
    0.675f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    30411.0f, // 4 pLpfFreqSlider
    0.707f, // 64 pLpfQSlider
    2.0f, // 66 pHWSldr
    -36.0f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    4.0f, // 74 pQuarnSldr
    4.5f  // 75 pQuarnSatSldr
}};

const FerrelValues OmbraX8T1_ferrelValues {{
    0.0f, // 23 pTremorGainSldr
    11.77f, // 22 pTremorFreqSldr
    1.0f, // 24 pLsfBtn
    0.0f, // 25 pLsfModeBtn
    10.0f, // 26 pLsfFreqSldr
    -20.0f, // 27 pLsfFreqFTSldr
    -4.54f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    0.1f, // 32 pLowBandQRangeFTSldr
    4.0f, // 33 pLowBandFreqSldr
    0.0f, // 34 pLowBandFreqFTSldr
    -4.0f, // 35 pLowBandGainSldr
    -0.0799999f, // 36 pLowBandGainFTSldr
    1.0f, // 38 pMidBandQRangeSldr
    -0.01f, // 39 pMidBandQRangeFTSldr
    9.0f, // 40 pMidBandFreqSldr
    0.0f, // 41 pMidBandFreqFTSldr
    0.0f, // 42 pMidBandGainSldr
    0.0699997f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    0.03f, // 46 pHighBandQRangeFTSldr
    1.0f, // 47 pHighBandFreqSldr
    -260.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.04f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    0.0f, // 53 pHsfSldr
    -1000.0f, // 54 pHighshelfFreqFTSldr
    -4.15f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.4f, // 2 pSoulSlider
    -0.18f, // 57 pMainOutSlider
    77.4f, // 1 pO2Slider
    0.0f, // 58 pO2Button
    3.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    9.07f, // 5 pHpfFreqSlider
    0.691f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    30411.0f, // 4 pLpfFreqSlider
    0.707f, // 64 pLpfQSlider
    5.0f, // 66 pHWSldr
    -36.0f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    50.0f, // 74 pQuarnSldr
    9.3f  // 75 pQuarnSatSldr
}};

const FerrelValues OmbraX8T2_ferrelValues {{
    0.0f, // 23 pTremorGainSldr
    11.77f, // 22 pTremorFreqSldr
    1.0f, // 24 pLsfBtn
    0.0f, // 25 pLsfModeBtn
    10.0f, // 26 pLsfFreqSldr
    -20.0f, // 27 pLsfFreqFTSldr
    -4.68f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    0.1f, // 32 pLowBandQRangeFTSldr
    4.0f, // 33 pLowBandFreqSldr
    0.0f, // 34 pLowBandFreqFTSldr
    -4.0f, // 35 pLowBandGainSldr
    -0.0799999f, // 36 pLowBandGainFTSldr
    1.0f, // 38 pMidBandQRangeSldr
    -0.01f, // 39 pMidBandQRangeFTSldr
    9.0f, // 40 pMidBandFreqSldr
    0.0f, // 41 pMidBandFreqFTSldr
    0.0f, // 42 pMidBandGainSldr
    0.0699997f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    0.03f, // 46 pHighBandQRangeFTSldr
    1.0f, // 47 pHighBandFreqSldr
    -260.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.04f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    0.0f, // 53 pHsfSldr
    -1000.0f, // 54 pHighshelfFreqFTSldr
    -4.15f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.4f, // 2 pSoulSlider
    -0.18f, // 57 pMainOutSlider
    77.4f, // 1 pO2Slider
    0.0f, // 58 pO2Button
    3.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    9.07f, // 5 pHpfFreqSlider
    0.691f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    30411.0f, // 4 pLpfFreqSlider
    0.707f, // 64 pLpfQSlider
    5.0f, // 66 pHWSldr
    -36.0f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    50.0f, // 74 pQuarnSldr
    9.3f  // 75 pQuarnSatSldr
}};

const FerrelValues CreskX2_ferrelValues {{
    0.0f, // 23 pTremorGainSldr
    14.65f, // 22 pTremorFreqSldr
    0.0f, // 24 pLsfBtn
    0.0f, // 25 pLsfModeBtn
    0.0f, // 26 pLsfFreqSldr
    -20.0f, // 27 pLsfFreqFTSldr
    -5.0f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    0.32f, // 32 pLowBandQRangeFTSldr
    6.0f, // 33 pLowBandFreqSldr
    0.0f, // 34 pLowBandFreqFTSldr
    -4.0f, // 35 pLowBandGainSldr
    0.0799999f, // 36 pLowBandGainFTSldr
    1.0f, // 38 pMidBandQRangeSldr
    0.13f, // 39 pMidBandQRangeFTSldr
    8.0f, // 40 pMidBandFreqSldr
    117.0f, // 41 pMidBandFreqFTSldr
    0.0f, // 42 pMidBandGainSldr
    0.0f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    0.0f, // 46 pHighBandQRangeFTSldr
    0.0f, // 47 pHighBandFreqSldr
    160.0f, // 48 pHighBandFreqFTSldr
    0.0f, // 49 pHighBandGainSldr
    0.0f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    0.0f, // 53 pHsfSldr
    -1000.0f, // 54 pHighshelfFreqFTSldr
    -5.0f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.4f, // 2 pSoulSlider
    -0.2f, // 57 pMainOutSlider
    6.6f, // 1 pO2Slider
    0.0f, // 58 pO2Button
    3.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    7.83f, // 5 pHpfFreqSlider
    0.717f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    29723.0f, // 4 pLpfFreqSlider
    0.709f, // 64 pLpfQSlider
    1.0f, // 66 pHWSldr
    -29.77f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    2.0f, // 74 pQuarnSldr
    1.7f  // 75 pQuarnSatSldr
}};

const FerrelValues CreskX2T_ferrelValues {{
    0.0f, // 23 pTremorGainSldr
    15.83f, // 22 pTremorFreqSldr
    0.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    4.0f, // 26 pLsfFreqSldr
    -12.0f, // 27 pLsfFreqFTSldr
    3.73f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    -0.01f, // 32 pLowBandQRangeFTSldr
    7.0f, // 33 pLowBandFreqSldr
    2.0f, // 34 pLowBandFreqFTSldr
    -3.0f, // 35 pLowBandGainSldr
    -0.02f, // 36 pLowBandGainFTSldr
    1.0f, // 38 pMidBandQRangeSldr
    -0.18f, // 39 pMidBandQRangeFTSldr
    5.0f, // 40 pMidBandFreqSldr
    -12.0f, // 41 pMidBandFreqFTSldr
    -1.0f, // 42 pMidBandGainSldr
    0.0f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    -0.2f, // 46 pHighBandQRangeFTSldr
    7.0f, // 47 pHighBandFreqSldr
    -40.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.0799999f, // 50 pHighBandGainFTSldr
    0.0f, // 52 pHighshelfModeBtn
    0.0f, // 53 pHsfSldr
    -1000.0f, // 54 pHighshelfFreqFTSldr
    -3.54f, // 55 pHighshelfGainFTSldr
    1.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.5f, // 2 pSoulSlider
    -0.400001f, // 57 pMainOutSlider
    6.9f, // 1 pO2Slider
    1.0f, // 58 pO2Button
    0.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    7.83f, // 5 pHpfFreqSlider
    0.485f, // 62 pHpfQSlider
    1.0f, // 63 pLowpassButton
    29944.0f, // 4 pLpfFreqSlider
    0.742f, // 64 pLpfQSlider
    3.0f, // 66 pHWSldr
    -31.77f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    6.0f, // 74 pQuarnSldr
    0.8f  // 75 pQuarnSatSldr
}};

const FerrelValues CreskX8_ferrelValues {{
    3.6f, // 23 pTremorGainSldr
    90.0f, // 22 pTremorFreqSldr
    1.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    5.0f, // 26 pLsfFreqSldr
    0.0f, // 27 pLsfFreqFTSldr
    -2.58f, // 28 pLsfGainFTSldr
    1.0f, // 31 pLowBandQRangeSldr
    -0.21f, // 32 pLowBandQRangeFTSldr
    6.0f, // 33 pLowBandFreqSldr
    0.0f, // 34 pLowBandFreqFTSldr
    -2.0f, // 35 pLowBandGainSldr
    0.0f, // 36 pLowBandGainFTSldr
    1.0f, // 38 pMidBandQRangeSldr
    -0.05f, // 39 pMidBandQRangeFTSldr
    8.0f, // 40 pMidBandFreqSldr
    8.0f, // 41 pMidBandFreqFTSldr
    1.0f, // 42 pMidBandGainSldr
    0.0299997f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    0.08f, // 46 pHighBandQRangeFTSldr
    8.0f, // 47 pHighBandFreqSldr
    0.0f, // 48 pHighBandFreqFTSldr
    0.0f, // 49 pHighBandGainSldr
    0.0f, // 50 pHighBandGainFTSldr
    1.0f, // 52 pHighshelfModeBtn
    0.0f, // 53 pHsfSldr
    30.0f, // 54 pHighshelfFreqFTSldr
    0.3f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    0.0f, // 56 pSoulButton
    0.5f, // 2 pSoulSlider
    -0.3f, // 57 pMainOutSlider
    6.6f, // 1 pO2Slider
    1.0f, // 58 pO2Button
    1.0f, // 3 pTXSlider
    1.0f, // 59 pTremorButton
    9.62f, // 5 pHpfFreqSlider
    0.71f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    29723.0f, // 4 pLpfFreqSlider
    0.709f, // 64 pLpfQSlider
    4.0f, // 66 pHWSldr
    -24.49f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    38.0f, // 74 pQuarnSldr
    4.7f  // 75 pQuarnSatSldr
}};

const FerrelValues CreskX8T1_ferrelValues {{
    3.6f, // 23 pTremorGainSldr
    90.0f, // 22 pTremorFreqSldr
    1.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    5.0f, // 26 pLsfFreqSldr
    0.0f, // 27 pLsfFreqFTSldr
    0.16f, // 28 pLsfGainFTSldr
    0.0f, // 31 pLowBandQRangeSldr
    -0.09f, // 32 pLowBandQRangeFTSldr
    15.0f, // 33 pLowBandFreqSldr
    0.0f, // 34 pLowBandFreqFTSldr
    -1.0f, // 35 pLowBandGainSldr
    0.0599999f, // 36 pLowBandGainFTSldr
    2.0f, // 38 pMidBandQRangeSldr
    -0.32f, // 39 pMidBandQRangeFTSldr
    13.0f, // 40 pMidBandFreqSldr
    -2.0f, // 41 pMidBandFreqFTSldr
    1.0f, // 42 pMidBandGainSldr
    0.0799999f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    0.0f, // 46 pHighBandQRangeFTSldr
    3.0f, // 47 pHighBandFreqSldr
    0.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.0799999f, // 50 pHighBandGainFTSldr
    0.0f, // 52 pHighshelfModeBtn
    5.0f, // 53 pHsfSldr
    -680.0f, // 54 pHighshelfFreqFTSldr
    -4.38f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    1.0f, // 56 pSoulButton
    1.8f, // 2 pSoulSlider
    0.0f, // 57 pMainOutSlider
    6.8f, // 1 pO2Slider
    1.0f, // 58 pO2Button
    3.0f, // 3 pTXSlider
    0.0f, // 59 pTremorButton
    7.83f, // 5 pHpfFreqSlider
    0.705f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    29844.0f, // 4 pLpfFreqSlider
    0.789f, // 64 pLpfQSlider
    5.0f, // 66 pHWSldr
    -24.49f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    38.0f, // 74 pQuarnSldr
    4.7f  // 75 pQuarnSatSldr
}};

const FerrelValues CreskX8T2_ferrelValues {{
    3.6f, // 23 pTremorGainSldr
    90.0f, // 22 pTremorFreqSldr
    1.0f, // 24 pLsfBtn
    1.0f, // 25 pLsfModeBtn
    5.0f, // 26 pLsfFreqSldr
    0.0f, // 27 pLsfFreqFTSldr
    -1.78f, // 28 pLsfGainFTSldr
    0.0f, // 31 pLowBandQRangeSldr
    -0.09f, // 32 pLowBandQRangeFTSldr
    15.0f, // 33 pLowBandFreqSldr
    0.0f, // 34 pLowBandFreqFTSldr
    -1.0f, // 35 pLowBandGainSldr
    0.0599999f, // 36 pLowBandGainFTSldr
    2.0f, // 38 pMidBandQRangeSldr
    -0.32f, // 39 pMidBandQRangeFTSldr
    13.0f, // 40 pMidBandFreqSldr
    -2.0f, // 41 pMidBandFreqFTSldr
    1.0f, // 42 pMidBandGainSldr
    0.0799999f, // 43 pMidBandGainFTSldr
    1.0f, // 45 pHighBandQRangeSldr
    0.0f, // 46 pHighBandQRangeFTSldr
    3.0f, // 47 pHighBandFreqSldr
    0.0f, // 48 pHighBandFreqFTSldr
    -1.0f, // 49 pHighBandGainSldr
    0.0799999f, // 50 pHighBandGainFTSldr
    0.0f, // 52 pHighshelfModeBtn
    5.0f, // 53 pHsfSldr
    -680.0f, // 54 pHighshelfFreqFTSldr
    -4.38f, // 55 pHighshelfGainFTSldr
    0.0f, // 78 pHighshelfBoostCutBtn
    1.0f, // 56 pSoulButton
    1.8f, // 2 pSoulSlider
    0.0f, // 57 pMainOutSlider
    6.8f, // 1 pO2Slider
    1.0f, // 58 pO2Button
    3.0f, // 3 pTXSlider
    0.0f, // 59 pTremorButton
    7.83f, // 5 pHpfFreqSlider
    0.705f, // 62 pHpfQSlider
    0.0f, // 63 pLowpassButton
    29844.0f, // 4 pLpfFreqSlider
    0.789f, // 64 pLpfQSlider
    5.0f, // 66 pHWSldr
    -24.49f, // 71 pBiasSldr
    0.0f, // 73 pScaleSldr
    38.0f, // 74 pQuarnSldr
    4.7f  // 75 pQuarnSatSldr
}};

const DravikValues OmbraX2_dravikValues {{
    13.0f, // 100 pHighpass
    0.37f, // 9 pInputGain
    0.0499992f, // 6 pOutputGain
    1.0f, // 104 pRatio
    1.14f, // 108 pKnee
    144.0f, // 112 pInLowshelfBellFreqSlider
    0.0f, // 113 pInHighshelfBellGainSlider
    247.0f, // 114 pInHighshelfBellFreqSlider
    0.025f, // 115 pScLowshelfBellGainSlider
    15.0f, // 116 pScLowshelfBellFreqSlider
    0.0f, // 117 pScHighshelfBellGainSlider
    392.0f, // 118 pScHighshelfBellFreqSlider
    -0.199999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    1.0f, // 123 pOutClassSlider
    1.0f, // 134 pSideChainButton
    2.0f, // 125 pInEQ1ClickableModeSlider
    2.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0276f, // 1 pO2Slider
    1.7f, // 135 pPressureSlider
    0.0f, // 138 pInEQ1Button
    1.0f, // 139 pInEQ2Button
    1.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    8.0f, // 2 pSoulSlider
    0.0276f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.3f, // 151 pAutoAttackSpeed
    -4.0f, // 152 pAutoReleaseSpeed
    0.1f, // 153 pInTrim
    0.1f, // 154 pOutTrim
    1.0f, // 3 pTXSlider
    16.0f  // 156 pLinkPerSlider
}};

const DravikValues OmbraX2T_dravikValues {{
    19.0f, // 100 pHighpass
    0.46f, // 9 pInputGain
    0.0499992f, // 6 pOutputGain
    8.33f, // 104 pRatio
    1.82f, // 108 pKnee
    45.0f, // 112 pInLowshelfBellFreqSlider
    0.016f, // 113 pInHighshelfBellGainSlider
    327.0f, // 114 pInHighshelfBellFreqSlider
    0.0f, // 115 pScLowshelfBellGainSlider
    566.0f, // 116 pScLowshelfBellFreqSlider
    0.0f, // 117 pScHighshelfBellGainSlider
    704.0f, // 118 pScHighshelfBellFreqSlider
    -0.351999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    2.0f, // 123 pOutClassSlider
    1.0f, // 134 pSideChainButton
    0.0f, // 125 pInEQ1ClickableModeSlider
    1.0f, // 126 pInEQ2ClickableModeSlider
    1.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.2634f, // 1 pO2Slider
    0.0f, // 135 pPressureSlider
    0.0f, // 138 pInEQ1Button
    1.0f, // 139 pInEQ2Button
    1.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    19.0f, // 2 pSoulSlider
    0.2634f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -1.2f, // 151 pAutoAttackSpeed
    1.7f, // 152 pAutoReleaseSpeed
    0.0f, // 153 pInTrim
    0.0f, // 154 pOutTrim
    3.0f, // 3 pTXSlider
    18.0f  // 156 pLinkPerSlider
}};

const DravikValues OmbraX8_dravikValues {{
    23.0f, // 100 pHighpass
    0.58f, // 9 pInputGain
    0.359999f, // 6 pOutputGain
    3.59f, // 104 pRatio
    1.82f, // 108 pKnee
    144.0f, // 112 pInLowshelfBellFreqSlider
    0.014f, // 113 pInHighshelfBellGainSlider
    1403.0f, // 114 pInHighshelfBellFreqSlider
    0.025f, // 115 pScLowshelfBellGainSlider
    37.0f, // 116 pScLowshelfBellFreqSlider
    0.256f, // 117 pScHighshelfBellGainSlider
    18.0f, // 118 pScHighshelfBellFreqSlider
    -0.4f, // 121 pMasterGain
    0.0f, // 122 pInClassSlider
    1.0f, // 123 pOutClassSlider
    0.0f, // 134 pSideChainButton
    2.0f, // 125 pInEQ1ClickableModeSlider
    1.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0175f, // 1 pO2Slider
    3.1f, // 135 pPressureSlider
    0.0f, // 138 pInEQ1Button
    1.0f, // 139 pInEQ2Button
    1.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    17.0f, // 2 pSoulSlider
    0.0175f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.1f, // 151 pAutoAttackSpeed
    -4.2f, // 152 pAutoReleaseSpeed
    -0.0999994f, // 153 pInTrim
    -0.0999994f, // 154 pOutTrim
    2.0f, // 3 pTXSlider
    16.0f  // 156 pLinkPerSlider
}};

const DravikValues OmbraX8T1_dravikValues {{
    13.0f, // 100 pHighpass
    0.37f, // 9 pInputGain
    0.0499992f, // 6 pOutputGain
    1.0f, // 104 pRatio
    1.14f, // 108 pKnee
    144.0f, // 112 pInLowshelfBellFreqSlider
    0.0f, // 113 pInHighshelfBellGainSlider
    247.0f, // 114 pInHighshelfBellFreqSlider
    0.025f, // 115 pScLowshelfBellGainSlider
    15.0f, // 116 pScLowshelfBellFreqSlider
    0.0f, // 117 pScHighshelfBellGainSlider
    425.0f, // 118 pScHighshelfBellFreqSlider
    -0.199999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    1.0f, // 123 pOutClassSlider
    0.0f, // 134 pSideChainButton
    2.0f, // 125 pInEQ1ClickableModeSlider
    2.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0276f, // 1 pO2Slider
    1.7f, // 135 pPressureSlider
    0.0f, // 138 pInEQ1Button
    0.0f, // 139 pInEQ2Button
    0.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    8.0f, // 2 pSoulSlider
    0.0276f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.3f, // 151 pAutoAttackSpeed
    -4.0f, // 152 pAutoReleaseSpeed
    0.1f, // 153 pInTrim
    0.1f, // 154 pOutTrim
    3.0f, // 3 pTXSlider
    16.0f  // 156 pLinkPerSlider
}};

const DravikValues OmbraX8T2_dravikValues {{
    13.0f, // 100 pHighpass
    0.37f, // 9 pInputGain
    0.0499992f, // 6 pOutputGain
    1.0f, // 104 pRatio
    1.14f, // 108 pKnee
    144.0f, // 112 pInLowshelfBellFreqSlider
    0.0f, // 113 pInHighshelfBellGainSlider
    247.0f, // 114 pInHighshelfBellFreqSlider
    0.025f, // 115 pScLowshelfBellGainSlider
    15.0f, // 116 pScLowshelfBellFreqSlider
    0.0f, // 117 pScHighshelfBellGainSlider
    425.0f, // 118 pScHighshelfBellFreqSlider
    -0.199999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    1.0f, // 123 pOutClassSlider
    0.0f, // 134 pSideChainButton
    2.0f, // 125 pInEQ1ClickableModeSlider
    2.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0276f, // 1 pO2Slider
    1.7f, // 135 pPressureSlider
    0.0f, // 138 pInEQ1Button
    0.0f, // 139 pInEQ2Button
    0.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    8.0f, // 2 pSoulSlider
    0.0276f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.3f, // 151 pAutoAttackSpeed
    -4.0f, // 152 pAutoReleaseSpeed
    0.1f, // 153 pInTrim
    0.1f, // 154 pOutTrim
    3.0f, // 3 pTXSlider
    16.0f  // 156 pLinkPerSlider
}};

const DravikValues CreskX2_dravikValues {{
    11.0f, // 100 pHighpass
    0.21f, // 9 pInputGain
    0.529999f, // 6 pOutputGain
    1.71f, // 104 pRatio
    1.5f, // 108 pKnee
    15.0f, // 112 pInLowshelfBellFreqSlider
    0.013f, // 113 pInHighshelfBellGainSlider
    475.0f, // 114 pInHighshelfBellFreqSlider
    0.0f, // 115 pScLowshelfBellGainSlider
    15.0f, // 116 pScLowshelfBellFreqSlider
    0.0f, // 117 pScHighshelfBellGainSlider
    4370.0f, // 118 pScHighshelfBellFreqSlider
    -0.599998f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    2.0f, // 123 pOutClassSlider
    0.0f, // 134 pSideChainButton
    2.0f, // 125 pInEQ1ClickableModeSlider
    0.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0189f, // 1 pO2Slider
    0.1f, // 135 pPressureSlider
    1.0f, // 138 pInEQ1Button
    0.0f, // 139 pInEQ2Button
    1.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    2.0f, // 2 pSoulSlider
    0.0189f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -0.8f, // 151 pAutoAttackSpeed
    3.5f, // 152 pAutoReleaseSpeed
    -0.0999994f, // 153 pInTrim
    0.1f, // 154 pOutTrim
    0.0f, // 3 pTXSlider
    97.0f  // 156 pLinkPerSlider
}};

const DravikValues CreskX2T_dravikValues {{
    14.0f, // 100 pHighpass
    0.22f, // 9 pInputGain
    0.519999f, // 6 pOutputGain
    1.26f, // 104 pRatio
    1.29f, // 108 pKnee
    15.0f, // 112 pInLowshelfBellFreqSlider
    0.013f, // 113 pInHighshelfBellGainSlider
    475.0f, // 114 pInHighshelfBellFreqSlider
    0.0f, // 115 pScLowshelfBellGainSlider
    15.0f, // 116 pScLowshelfBellFreqSlider
    0.0f, // 117 pScHighshelfBellGainSlider
    3158.0f, // 118 pScHighshelfBellFreqSlider
    -0.599998f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    2.0f, // 123 pOutClassSlider
    0.0f, // 134 pSideChainButton
    2.0f, // 125 pInEQ1ClickableModeSlider
    0.0f, // 126 pInEQ2ClickableModeSlider
    1.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0079f, // 1 pO2Slider
    0.1f, // 135 pPressureSlider
    1.0f, // 138 pInEQ1Button
    0.0f, // 139 pInEQ2Button
    0.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    1.0f, // 2 pSoulSlider
    0.0079f, // 1 pO2Slider
    1.0f, // 148 pScFilterOrderButton
    -0.8f, // 151 pAutoAttackSpeed
    3.6f, // 152 pAutoReleaseSpeed
    0.1f, // 153 pInTrim
    0.0f, // 154 pOutTrim
    0.0f, // 3 pTXSlider
    97.0f  // 156 pLinkPerSlider
}};

const DravikValues CreskX8_dravikValues {{
    11.0f, // 100 pHighpass
    0.41f, // 9 pInputGain
    0.18f, // 6 pOutputGain
    1.34f, // 104 pRatio
    1.38f, // 108 pKnee
    15.0f, // 112 pInLowshelfBellFreqSlider
    0.0f, // 113 pInHighshelfBellGainSlider
    130.0f, // 114 pInHighshelfBellFreqSlider
    0.0f, // 115 pScLowshelfBellGainSlider
    15.0f, // 116 pScLowshelfBellFreqSlider
    0.113f, // 117 pScHighshelfBellGainSlider
    2822.0f, // 118 pScHighshelfBellFreqSlider
    -0.682999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    1.0f, // 123 pOutClassSlider
    0.0f, // 134 pSideChainButton
    1.0f, // 125 pInEQ1ClickableModeSlider
    1.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0461f, // 1 pO2Slider
    0.2f, // 135 pPressureSlider
    0.0f, // 138 pInEQ1Button
    1.0f, // 139 pInEQ2Button
    0.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    2.0f, // 2 pSoulSlider
    0.0461f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.1f, // 151 pAutoAttackSpeed
    2.8f, // 152 pAutoReleaseSpeed
    0.0f, // 153 pInTrim
    -0.2f, // 154 pOutTrim
    3.0f, // 3 pTXSlider
    13.0f  // 156 pLinkPerSlider
}};

const DravikValues CreskX8T1_dravikValues {{
    15.0f, // 100 pHighpass
    0.26f, // 9 pInputGain
    0.529999f, // 6 pOutputGain
    2.19f, // 104 pRatio
    0.25f, // 108 pKnee
    15.0f, // 112 pInLowshelfBellFreqSlider
    0.0f, // 113 pInHighshelfBellGainSlider
    475.0f, // 114 pInHighshelfBellFreqSlider
    0.003f, // 115 pScLowshelfBellGainSlider
    19.0f, // 116 pScLowshelfBellFreqSlider
    0.001f, // 117 pScHighshelfBellGainSlider
    808.0f, // 118 pScHighshelfBellFreqSlider
    -0.365999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    2.0f, // 123 pOutClassSlider
    1.0f, // 134 pSideChainButton
    1.0f, // 125 pInEQ1ClickableModeSlider
    1.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0243f, // 1 pO2Slider
    0.3f, // 135 pPressureSlider
    1.0f, // 138 pInEQ1Button
    1.0f, // 139 pInEQ2Button
    1.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    56.0f, // 2 pSoulSlider
    0.0243f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.1f, // 151 pAutoAttackSpeed
    2.8f, // 152 pAutoReleaseSpeed
    -0.0999994f, // 153 pInTrim
    -0.2f, // 154 pOutTrim
    3.0f, // 3 pTXSlider
    13.0f  // 156 pLinkPerSlider
}};

const DravikValues CreskX8T2_dravikValues {{
    15.0f, // 100 pHighpass
    0.26f, // 9 pInputGain
    0.529999f, // 6 pOutputGain
    2.19f, // 104 pRatio
    0.25f, // 108 pKnee
    15.0f, // 112 pInLowshelfBellFreqSlider
    0.0f, // 113 pInHighshelfBellGainSlider
    475.0f, // 114 pInHighshelfBellFreqSlider
    0.003f, // 115 pScLowshelfBellGainSlider
    19.0f, // 116 pScLowshelfBellFreqSlider
    0.001f, // 117 pScHighshelfBellGainSlider
    808.0f, // 118 pScHighshelfBellFreqSlider
    -0.365999f, // 121 pMasterGain
    1.0f, // 122 pInClassSlider
    2.0f, // 123 pOutClassSlider
    1.0f, // 134 pSideChainButton
    1.0f, // 125 pInEQ1ClickableModeSlider
    1.0f, // 126 pInEQ2ClickableModeSlider
    2.0f, // 127 pScEQ1ClickableModeSlider
    0.0f, // 128 pScEQ2ClickableModeSlider
    0.0243f, // 1 pO2Slider
    0.3f, // 135 pPressureSlider
    1.0f, // 138 pInEQ1Button
    1.0f, // 139 pInEQ2Button
    1.0f, // 140 pScEQ1Button
    1.0f, // 141 pScEQ2Button
    56.0f, // 2 pSoulSlider
    0.0243f, // 1 pO2Slider
    0.0f, // 148 pScFilterOrderButton
    -2.1f, // 151 pAutoAttackSpeed
    2.8f, // 152 pAutoReleaseSpeed
    -0.0999994f, // 153 pInTrim
    -0.2f, // 154 pOutTrim
    3.0f, // 3 pTXSlider
    13.0f  // 156 pLinkPerSlider
}};

const VantorValues OmbraX2_vantorValues {{
    34475.5f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.161f, // 200 pSat
    0.860744f, // 6 pOutputGain
    0.344202f, // 201 pLsfGainSlider
    40.0f, // 202 pLsfFreqSlider
    0.112202f, // 203 pHsfGainSlider
    197.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    12150.0f, // 209 pAirFilterFreq
    -18.7f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    1.05925f, // 9 pInputGain
    1.0f, // 213 pRevButton
    1.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    1.86501f, // 219 pInputMSGain
    0.436516f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    1.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    3.0f  // 226 pTxSlider
}};

const VantorValues OmbraX2T_vantorValues {{
    20000.0f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.24183f, // 200 pSat
    1.258926f, // 6 pOutputGain
    0.131202f, // 201 pLsfGainSlider
    133.0f, // 202 pLsfFreqSlider
    0.112202f, // 203 pHsfGainSlider
    1929.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    1.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    12150.0f, // 209 pAirFilterFreq
    -18.6f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    0.707946f, // 9 pInputGain
    0.0f, // 213 pRevButton
    1.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    1.0f, // 218 pHpButton
    1.0f, // 219 pInputMSGain
    1.03157f, // 220 pOutputMSGain
    0.0f, // 221 pInputMSGainSwitch
    0.0f, // 222 pOutputMSGainSwitch
    0.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    0.0f  // 226 pTxSlider
}};

const VantorValues OmbraX8_vantorValues {{
    34475.5f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.00024f, // 200 pSat
    0.933254f, // 6 pOutputGain
    0.344202f, // 201 pLsfGainSlider
    40.0f, // 202 pLsfFreqSlider
    0.114085f, // 203 pHsfGainSlider
    197.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    14500.0f, // 209 pAirFilterFreq
    -18.7375f, // 210 pAirFilterGain
    0.01f, // 8 pMix
    1.03514f, // 9 pInputGain
    1.0f, // 213 pRevButton
    0.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    1.02076f, // 219 pInputMSGain
    0.989692f, // 220 pOutputMSGain
    0.0f, // 221 pInputMSGainSwitch
    0.0f, // 222 pOutputMSGainSwitch
    1.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    1.0f  // 226 pTxSlider
}};

const VantorValues OmbraX8T1_vantorValues {{
    34475.5f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.18899f, // 200 pSat
    0.852119f, // 6 pOutputGain
    0.344202f, // 201 pLsfGainSlider
    40.0f, // 202 pLsfFreqSlider
    0.112202f, // 203 pHsfGainSlider
    200.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    14690.0f, // 209 pAirFilterFreq
    -16.95f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    1.05925f, // 9 pInputGain
    1.0f, // 213 pRevButton
    0.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    1.86501f, // 219 pInputMSGain
    0.511623f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    1.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    3.0f  // 226 pTxSlider
}};

const VantorValues OmbraX8T2_vantorValues {{
    34475.5f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.16904f, // 200 pSat
    0.862728f, // 6 pOutputGain
    0.344202f, // 201 pLsfGainSlider
    40.0f, // 202 pLsfFreqSlider
    0.112202f, // 203 pHsfGainSlider
    200.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    14690.0f, // 209 pAirFilterFreq
    -18.7375f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    1.05925f, // 9 pInputGain
    1.0f, // 213 pRevButton
    0.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    1.86501f, // 219 pInputMSGain
    0.436969f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    1.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    3.0f  // 226 pTxSlider
}};

const VantorValues CreskX2_vantorValues {{
    29668.0f, // 4 pLpfFreqSlider
    20.0f, // 5 pHpfFreqSlider
    0.03559f, // 200 pSat
    1.013911f, // 6 pOutputGain
    0.112202f, // 201 pLsfGainSlider
    90.0f, // 202 pLsfFreqSlider
    0.112202f, // 203 pHsfGainSlider
    2250.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    0.0f, // 207 pHshelfBellActBtn
    11940.0f, // 209 pAirFilterFreq
    -18.7675f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    1.0f, // 9 pInputGain
    1.0f, // 213 pRevButton
    1.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    0.870963f, // 219 pInputMSGain
    1.15308f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    0.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    2.0f  // 226 pTxSlider
}};

const VantorValues CreskX2T_vantorValues {{
    29668.0f, // 4 pLpfFreqSlider
    19.0f, // 5 pHpfFreqSlider
    0.00629f, // 200 pSat
    1.038723f, // 6 pOutputGain
    0.140202f, // 201 pLsfGainSlider
    90.0f, // 202 pLsfFreqSlider
    0.112202f, // 203 pHsfGainSlider
    2250.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    0.0f, // 207 pHshelfBellActBtn
    11550.0f, // 209 pAirFilterFreq
    -18.7f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    1.0f, // 9 pInputGain
    1.0f, // 213 pRevButton
    0.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    0.86371f, // 219 pInputMSGain
    1.164f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    0.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    1.0f  // 226 pTxSlider
}};

const VantorValues CreskX8_vantorValues {{
    20000.0f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.064f, // 200 pSat
    0.980279f, // 6 pOutputGain
    0.216202f, // 201 pLsfGainSlider
    133.0f, // 202 pLsfFreqSlider
    0.126202f, // 203 pHsfGainSlider
    648.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    13960.0f, // 209 pAirFilterFreq
    -18.25f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    1.0f, // 9 pInputGain
    0.0f, // 213 pRevButton
    1.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    0.964939f, // 219 pInputMSGain
    0.969393f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    0.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    4.0f  // 226 pTxSlider
}};

const VantorValues CreskX8T1_vantorValues {{
    20000.0f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.064f, // 200 pSat
    1.660735f, // 6 pOutputGain
    0.216202f, // 201 pLsfGainSlider
    133.0f, // 202 pLsfFreqSlider
    0.126202f, // 203 pHsfGainSlider
    1667.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    13960.0f, // 209 pAirFilterFreq
    -18.25f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    0.543803f, // 9 pInputGain
    0.0f, // 213 pRevButton
    0.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    1.01756f, // 219 pInputMSGain
    1.06696f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    0.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    2.0f  // 226 pTxSlider
}};

const VantorValues CreskX8T2_vantorValues {{
    20000.0f, // 4 pLpfFreqSlider
    15.0f, // 5 pHpfFreqSlider
    0.06346f, // 200 pSat
    1.727827f, // 6 pOutputGain
    0.216202f, // 201 pLsfGainSlider
    133.0f, // 202 pLsfFreqSlider
    0.126202f, // 203 pHsfGainSlider
    1667.0f, // 204 pHsfFreqSlider
    2.0f, // 205 pMSSlider
    0.0f, // 206 pLshelfBellActBtn
    1.0f, // 207 pHshelfBellActBtn
    13960.0f, // 209 pAirFilterFreq
    -18.6398f, // 210 pAirFilterGain
    0.0f, // 8 pMix
    0.543803f, // 9 pInputGain
    0.0f, // 213 pRevButton
    0.0f, // 215 pSatPosBtn
    0.0f, // 217 pLpButton
    0.0f, // 218 pHpButton
    1.01756f, // 219 pInputMSGain
    0.948091f, // 220 pOutputMSGain
    1.0f, // 221 pInputMSGainSwitch
    1.0f, // 222 pOutputMSGainSwitch
    0.0f, // 224 pEq1Button
    0.0f, // 225 pEq2Button
    2.0f  // 226 pTxSlider
}};
} // namespace Voicing
