/* 預測總計 */
CREATE TABLE [dbo].[POSMI] (
	[MI001] [varchar](20) NOT NULL,
	[MI002] [varchar](60) NULL,
	[MI003] [float] DEFAULT (0) NULL,
	[MI004] [float] DEFAULT (0) NULL,
	[MI005] [float] DEFAULT (0) NULL,
	[MI006] [float] DEFAULT (0) NULL,
	[MI007] [float] DEFAULT (0) NULL,
	[MI008] [float] DEFAULT (0) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMI] PRIMARY KEY CLUSTERED ([MI001]) ON [PRIMARY]
) ON [PRIMARY]
GO
