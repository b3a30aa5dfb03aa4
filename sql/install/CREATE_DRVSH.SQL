/* 系統保留檔 */
CREATE TABLE [dbo].[DRVSH] (
	[SH001] [varchar](20) NOT NULL,
	[SH002] [varchar](60) NULL,
	[SH003] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVSH] PRIMARY KEY CLUSTERED ([SH001]) ON [PRIMARY]
) ON [PRIMARY]
GO
