/* 片語 */
CREATE TABLE [dbo].[SYSPHRASE] (
	[PS001] [char](10) NOT NULL,
	[PS002] [varchar](255) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_SYSPHRASE] PRIMARY KEY CLUSTERED ([PS001]) ON [PRIMARY]
) ON [PRIMARY]
GO
