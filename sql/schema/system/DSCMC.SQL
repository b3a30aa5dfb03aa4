/* ERP確認類別 */
CREATE TABLE [dbo].[DSCMC] (
	[MC003] [varchar](100) NULL,
	[MC004] [varchar](20) NOT NULL,
	[MC006] [varchar](10) NOT NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_DSCMC] PRIMARY KEY CLUSTERED ([MC004], [MC006]) ON [PRIMARY]
) ON [PRIMARY]
GO
