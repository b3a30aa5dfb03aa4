/* 預測彙總(一) */
CREATE TABLE [dbo].[POSMP] (
	[MP001] [varchar](20) NOT NULL,
	[MP002] [varchar](20) NOT NULL,
	[MP003] [varchar](20) NOT NULL,
	[MP004] [float] DEFAULT (0) NULL,
	[MP005] [float] DEFAULT (0) NULL,
	[MP006] [float] DEFAULT (0) NULL,
	[MP007] [float] DEFAULT (0) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMP] PRIMARY KEY CLUSTERED ([MP001], [MP002], [MP003]) ON [PRIMARY]
) ON [PRIMARY]
GO
