/* 報表格式 */
CREATE TABLE [dbo].[DRVMB] (
	[MB001] [varchar](10) NOT NULL,
	[MB002] [varchar](60) NULL,
	[MB003] [varchar](2) NOT NULL,
	[MB004] [varchar](80) NULL,
	[MB005] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DRVMB] PRIMARY KEY CLUSTERED ([MB001], [MB003]) ON [PRIMARY]
) ON [PRIMARY]
GO
