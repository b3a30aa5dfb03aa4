/* 代號名稱對照 */
CREATE TABLE [dbo].[SYSIDNAME] (
	[IDTYPE] [varchar](10) NOT NULL,
	[ID] [varchar](20) NOT NULL,
	[NAME] [varchar](60) NULL,
	[PS] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSIDNAME] PRIMARY KEY CLUSTERED ([IDTYPE], [ID]) ON [PRIMARY]
) ON [PRIMARY]
GO
